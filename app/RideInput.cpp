/*
 * Turns text into checked ride input. Lines are split into trimmed cells, and both the control
 * line and the script row pass their four input cells through the same checks, which return an
 * empty string for success or a message. The public parsers wrap that message in an error, with
 * path and line number for scripts, and stop at the first one.
 */
#include "app/RideInput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Scripts/InputHUB/InputData.h"

namespace zelapp {

namespace {

// Dropping the carriage return lets files with Windows line ends read the same.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream ss(line);
  for (std::string cell; std::getline(ss, cell, ',');) cells.push_back(Trim(cell));
  // getline yields no cell after a final comma. With this one, "0,0,1," has four cells, and the
  // error names the empty revving cell instead of a wrong count.
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

// Empty on success, else what is wrong with the cell.
std::string Number(const std::string& cell, const char* name, float lo, float hi, float& out) {
  char* end = nullptr;
  out = std::strtof(cell.c_str(), &end);
  // Refuses trailing text such as "0.5x", and "1e50", which overflows to infinity.
  if (cell.empty() || !end || *end != '\0' || !std::isfinite(out))
    return std::string(name) + " is not a finite number: '" + cell + "'";
  // Both bounds are allowed: 1 passes for throttle, 1.01 does not.
  if (out < lo || out > hi) {
    char range[48];
    std::snprintf(range, sizeof range, "%g..%g", lo, hi);
    return std::string(name) + " " + cell + " is outside " + range;
  }
  return "";
}

// The four input cells starting at cells[first].
std::string Inputs(const std::vector<std::string>& cells, size_t first, RideInput& r) {
  // The caller must have checked that four cells follow first. On an error r may be partly filled,
  // so callers drop it.
  if (auto e = Number(cells[first], "throttle", -1, 1, r.throttle); !e.empty()) return e;
  if (auto e = Number(cells[first + 1], "steering", -1, 1, r.steering); !e.empty()) return e;
  const std::string& w = cells[first + 2];
  if (w == "1" || w == "true") r.wheelie = true;
  else if (w == "0" || w == "false") r.wheelie = false;
  else return "wheelie must be 0 or 1: '" + w + "'";
  return Number(cells[first + 3], "revving", 0, 1, r.revving);
}

}  // namespace

void RideInput::ApplyTo(Zelvarra::InputData& in) const {
  in.throttle = throttle;
  in.steering = steering;
  in.wheelie = wheelie;
  in.revving = revving;
}

zel::Result<RideInput> ParseControlLine(const std::string& raw) {
  const std::vector<std::string> cells = Cells(Trim(raw));
  if (cells.size() != 4) return zel::Error{"expected 4 cells throttle,steering,wheelie,revving, got " +
                                           std::to_string(cells.size())};
  RideInput r;
  if (auto e = Inputs(cells, 0, r); !e.empty()) return zel::Error{e};
  return r;
}

zel::Result<std::vector<ScriptRow>> ReadScript(const std::string& path) {
  std::ifstream f(path);
  if (!f) return zel::Error{"script not found: " + path};
  std::string line;
  if (!std::getline(f, line) || Trim(line) != "t,throttle,steering,wheelie,revving")
    return zel::Error{path + ": the header must be t,throttle,steering,wheelie,revving"};
  std::vector<ScriptRow> rows;
  int lineNo = 1;
  while (std::getline(f, line)) {
    ++lineNo;
    line = Trim(line);
    if (line.empty()) continue;
    const std::vector<std::string> cells = Cells(line);
    const std::string where = path + " line " + std::to_string(lineNo) + ": ";
    if (cells.size() != 5) return zel::Error{where + "expected 5 cells"};
    ScriptRow r;
    if (auto e = Number(cells[0], "t", 0, 86400, r.t); !e.empty()) return zel::Error{where + e};
    if (auto e = Inputs(cells, 1, r.input); !e.empty()) return zel::Error{where + e};
    // Equal times are accepted: 1.0 may follow 1.0, but 0.5 may not.
    if (!rows.empty() && r.t < rows.back().t) return zel::Error{where + "times out of order"};
    rows.push_back(r);
  }
  // A script with only its header succeeds with no rows, so callers must allow for an empty list.
  return rows;
}

}  // namespace zelapp

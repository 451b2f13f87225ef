// Whole networked games as zelvarra processes on 127.0.0.1: a headless host and headless clients
// with autopilots, each logging every rider it shows with the wall clock. The processes pace
// themselves to the wall clock (they play with each other); the test only waits on their output
// with bounded time-outs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <regex>

#include "tests/app/BinaryRun.h"
#include "tests/app/Proc.h"

namespace zeltest {
namespace {

struct Row {
  long long wall;
  std::string name;
  bool own;
  double x, y, z;
};

std::vector<Row> ReadRiders(const std::filesystem::path& csv) {
  std::vector<Row> rows;
  std::ifstream f(csv);
  std::string line;
  std::getline(f, line);  // header
  while (std::getline(f, line)) {
    std::stringstream ss(line);
    Row r;
    std::string wall, own, x, y, z;
    if (!std::getline(ss, wall, ',') || !std::getline(ss, r.name, ',') || !std::getline(ss, own, ',') ||
        !std::getline(ss, x, ',') || !std::getline(ss, y, ',') || !std::getline(ss, z, ','))
      continue;
    r.wall = std::stoll(wall);
    r.own = own == "1";
    r.x = std::stod(x);
    r.y = std::stod(y);
    r.z = std::stod(z);
    rows.push_back(r);
  }
  return rows;
}

// Where `name`'s owner had its bike at wall time `t` (its own rows, interpolated).
std::optional<std::array<double, 3>> OwnAt(const std::vector<Row>& owner, long long t) {
  const Row* before = nullptr;
  for (const Row& r : owner) {
    if (!r.own) continue;
    if (r.wall <= t) before = &r;
    if (r.wall >= t && before) {
      const double span = static_cast<double>(r.wall - before->wall);
      const double k = span > 0 ? (t - before->wall) / span : 0.0;
      return std::array<double, 3>{before->x + k * (r.x - before->x), before->y + k * (r.y - before->y),
                                   before->z + k * (r.z - before->z)};
    }
  }
  return std::nullopt;
}

// Wall-clock spans in which a process of the data's path stood still (a gap of over 100 ms
// between its frames) and the 300 ms after, while the poses it held back arrive. A view taken
// then shows the machine's load, not the game's accuracy.
std::vector<std::pair<long long, long long>> Stalls(const std::vector<const std::vector<Row>*>& logs) {
  std::vector<std::pair<long long, long long>> spans;
  for (const auto* log : logs) {
    long long last = -1;
    for (const Row& r : *log) {
      if (!r.own) continue;
      if (last >= 0 && r.wall - last > 100) spans.emplace_back(last, r.wall + 300);
      last = r.wall;
    }
  }
  return spans;
}

// How far `viewer`'s picture of `name` is from where its owner had it a moment before (the
// copies play the owner's poses 0.1 s late): the median and the 95th percentile, metres, and
// how many frames were compared. Frames during a stall of the viewer, the owner or the host in
// between are left out; a reset's jump still gives a few frames of more, which the 95th
// percentile allows.
struct ViewFigures {
  double median, p95;
  size_t frames;
};
ViewFigures ViewError(const std::vector<Row>& viewer, const std::vector<Row>& owner, const std::vector<Row>& host,
                      const std::string& name, long long from, long long to) {
  const auto stalls = Stalls({&viewer, &owner, &host});
  std::vector<double> errors;
  for (const Row& r : viewer) {
    if (r.own || r.name != name || r.wall < from || r.wall > to) continue;
    if (std::any_of(stalls.begin(), stalls.end(),
                    [&](const auto& s) { return r.wall >= s.first && r.wall <= s.second; }))
      continue;
    // Best over the plausible lag (interpolation delay plus a frame or two of delivery).
    double best = 1e9;
    for (long long lag = 60; lag <= 220; lag += 10)
      if (auto at = OwnAt(owner, r.wall - lag))
        best = std::min(best, std::hypot((*at)[0] - r.x, (*at)[1] - r.y, (*at)[2] - r.z));
    if (best < 1e9) errors.push_back(best);
  }
  if (errors.empty()) return {1e9, 1e9, 0};
  std::sort(errors.begin(), errors.end());
  return {errors[errors.size() / 2], errors[errors.size() * 95 / 100], errors.size()};
}

class NetGameRunTest : public BinaryRunTest {};

TEST_F(NetGameRunTest, HostAndClientsRideTogetherAKilledClientLeavesAndTheHostsEndSendsClientsToTheMenu) {
  auto home = [&](const std::string& who) {
    auto d = dir / who;
    std::filesystem::create_directories(d);
    return d;
  };
  const std::vector<std::string> common = {"--headless", "--map", "MAP_TEST", "--lang", "en"};
  auto args = [&](std::vector<std::string> own, const std::string& who) {
    own.insert(own.end(), common.begin(), common.end());
    own.insert(own.end(), {"--name", who, "--rider-log", (dir / (who + ".csv")).string(), "--data-dir",
                           home(who).string()});
    return own;
  };
  Proc host(exe, home("Host"), args({"--host", "--port", "0", "--autopilot", "cruise:30", "--duration", "30"}, "Host"));
  ASSERT_TRUE(host.started());
  auto port = host.WaitFor(std::regex("hosting on port ([0-9]+)"), 30);
  ASSERT_TRUE(port) << "the host says where it listens";
  const std::string address = "127.0.0.1:" + (*port)[1].str();
  Proc ana(exe, home("Ana"), args({"--join", address, "--autopilot", "cruise:25", "--duration", "60"}, "Ana"));
  Proc bia(exe, home("Bia"), args({"--join", address, "--autopilot", "cruise:20", "--duration", "60"}, "Bia"));
  Proc cid(exe, home("Cid"), args({"--join", address, "--autopilot", "wheelie", "--duration", "60"}, "Cid"));
  // The host names each player as it joins.
  std::vector<std::string> joined;
  for (int i = 0; i < 3; ++i) {
    auto j = host.WaitFor(std::regex("player joined: (\\w+)"), 20);
    ASSERT_TRUE(j) << "three players join";
    joined.push_back((*j)[1]);
  }
  std::sort(joined.begin(), joined.end());
  EXPECT_EQ(joined, (std::vector<std::string>{"Ana", "Bia", "Cid"}));

  // Ride a while, then Bia's machine dies without a word.
  ASSERT_TRUE(host.WaitFor(std::regex("^t=15s"), 25));
  bia.Kill();
  const auto killedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  auto left = host.WaitFor(std::regex("player left: (\\w+)"), 10);
  ASSERT_TRUE(left) << "the silent player times out";
  EXPECT_EQ((*left)[1], "Bia");

  // The host's ride ends: both clients are told and go back to the menu, then end.
  ASSERT_EQ(host.Wait(30), std::optional<int>(0));
  for (Proc* c : {&ana, &cid}) {
    EXPECT_TRUE(c->WaitFor(std::regex("notice \"host left\""), 15)) << "the client says why";
    EXPECT_TRUE(c->WaitFor(std::regex("scene MENU"), 15)) << "and goes to the menu";
    EXPECT_EQ(c->Wait(15), std::optional<int>(0));
  }

  // Each view of another rider follows where its owner had it.
  const auto rows = [&](const std::string& who) { return ReadRiders(dir / (who + ".csv")); };
  const auto hostRows = rows("Host"), anaRows = rows("Ana"), biaRows = rows("Bia"), cidRows = rows("Cid");
  ASSERT_FALSE(hostRows.empty());
  ASSERT_FALSE(anaRows.empty());
  long long start = 0;
  for (const Row& r : anaRows)
    if (!r.own && r.name == "Cid") {
      start = r.wall + 2000;  // settled
      break;
    }
  ASSERT_GT(start, 0) << "Ana saw Cid";
  const struct {
    const char* what;
    const std::vector<Row>& viewer;
    const std::vector<Row>& owner;
    const char* name;
    long long to;
  } views[] = {
      {"the host's view of Ana", hostRows, anaRows, "Ana", killedAt + 5000},
      {"Ana's view of the host", anaRows, hostRows, "Host", killedAt + 5000},
      {"Cid's view of Ana", cidRows, anaRows, "Ana", killedAt + 5000},
      {"Ana's view of Bia before she died", anaRows, biaRows, "Bia", killedAt - 500},
  };
  for (const auto& v : views) {
    const ViewFigures f = ViewError(v.viewer, v.owner, hostRows, v.name, start, v.to);
    EXPECT_GT(f.frames, 100u) << v.what << ": enough frames outside stalls to judge";
    EXPECT_LT(f.median, 0.3) << v.what;
    EXPECT_LT(f.p95, 1.0) << v.what;
  }
  // Bia is gone from Ana's screen within the time-out: 5 s counted from the last datagram the
  // host heard, found at the host's next check, then a message to Ana. The processes keep the
  // wall clock, and on a machine busy with the rest of the suite one can stall for seconds.
  long long lastBia = 0;
  for (const Row& r : anaRows)
    if (!r.own && r.name == "Bia") lastBia = std::max(lastBia, r.wall);
  EXPECT_GT(lastBia, killedAt - 1000) << "Ana saw Bia until she died";
  EXPECT_LT(lastBia, killedAt + 12000);
}

}  // namespace
}  // namespace zeltest

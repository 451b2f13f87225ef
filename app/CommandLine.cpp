/*
 * Turns argv into one Command. Old spellings are first rewritten as subcommands, CLI11 then parses
 * the result, and a last pass settles what a single option cannot decide alone. The Add functions
 * bind options by reference to members of the Command, so parsing writes straight into it, while
 * the validators only accept or refuse the text. The game's options sit on the top-level app and
 * the subcommands have structs of their own. Where a default must be told from a given value, the
 * option's count is read after the parse.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/DataDir.h"
#include "app/ExitCode.h"
#include "app/PressScript.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Multiplayer/ServerAddress.h"


namespace zelapp {

namespace {

// Formats a number for messages: %g drops trailing zeros, so 86400.0 reads 86400 and 0.01 stays
// 0.01. It keeps six significant digits at most, too few for storing a value.
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// A number from outside: finite and within [lo, hi], its unit named in the help and the error.
// (CLI11's own range check lets NaN through, and reads "inf".)
CLI::Validator Finite(double lo, double hi, const std::string& unit) {
  const std::string range = Num(lo) + ".." + Num(hi) + " " + unit;
  // The lambda lives on inside the option after this call returns, so it copies the limits and the
  // range text instead of referring to them.
  return CLI::Validator(
      [=](std::string& s) -> std::string {
        char* end = nullptr;
        // strtod stops at the first character it cannot use, so end must have reached the
        // terminator: 12s stops at the s and is refused. An overflow such as 1e999 comes back
        // infinite and fails isfinite.
        const double v = std::strtod(s.c_str(), &end);
        if (s.empty() || !end || *end != '\0' || !std::isfinite(v)) return "not a finite number: " + s;
        // Both limits are allowed values. With 6 and 300 km/h, 300 passes and 320 gives "320 is
        // outside 6..300 km/h"; an empty string is how a validator tells CLI11 that the text is
        // accepted.
        if (v < lo || v > hi) return s + " is outside " + range;
        return "";
      },
      range, "FINITE");
}

// One day in seconds, the upper limit for --duration, --at, --crash-at, --lift-at and the ad
// server's --seconds.
constexpr double kDay = 86400.0;

// Shared by the game and the ride tool, which keep separate variables for the two values. The map
// stays text because it may be an index or a scene name; the range on the bike only bounds the
// number and does not show that such a bike exists.
void AddMapAndBike(CLI::App& c, std::string& map, int& bike) {
  c.add_option("--map", map, "Map: its index (0 the neighbourhood, 1 the circuit) or its scene name (MAP_TEST)");
  c.add_option("--bike", bike, "Index in the bike list (0 first)")->check(CLI::Range(0, 999));
}

// Shared by the game and the ride tool. What needs an autopilot is not enforced here, as the two
// differ in that: AddRideCommand adds the rule for itself.
void AddPilotOptions(CLI::App& c, PilotOptions& p) {
  c.add_option("--crash-at", p.crashAt, "With the autopilot: loop the bike over backwards from this game time, s")
      ->check(Finite(0, kDay, "s"));
  c.add_option("--trick-at", p.tricks,
               "With the autopilot: from this game time, press the trick in a wheelie until the rider takes it, s; "
               "SECONDS:A stands up for trick A, SECONDS:B takes the nose past 60 degrees for trick B; repeatable")
      ->check(CLI::Validator(
          [](std::string& s) -> std::string {
            // The parsed trick is thrown away: parsing here only makes a malformed one fail with
            // the other command-line errors, before anything starts. The route below and --press
            // are tested in the same way.
            auto t = RidePilot::ParseTrick(s);
            return t ? "" : t.error();
          },
          "SECONDS[:A|:B]", "TRICK"));
  c.add_option("--route", p.route, "With the autopilot: steer through these points in turn, 'X,Z X,Z ...' (m)")
      ->check(CLI::Validator(
          [](std::string& s) -> std::string {
            auto r = RidePilot::ParseRoute(s);
            return r ? "" : r.error();
          },
          "'X,Z ...'", "ROUTE"));
  c.add_option("--loop-from", p.loopFrom, "With --route: the point (0 first) the course goes back to after the last")
      ->check(CLI::Range(0, 9999));
  c.add_option("--lift-at", p.liftAt, "Wheelie and person autopilots: ride on both wheels until this game time, s")
      ->check(Finite(0, kDay, "s"));
  c.add_option("--lift-kmh", p.liftKmh,
               "Wheelie and person autopilots: the speed the front is lifted at (and the pace on both wheels until "
               "--lift-at); both keep their wheelie near it too (without it: 32 km/h, a person's long wheelie), km/h")
      ->check(Finite(6, 300, "km/h"));
}

// ADDRESS[:PORT]: an IPv4 address or a host name, and a port 1..65535; "" when it is one.
std::string JoinProblem(const std::string& s) {
  auto a = Zelvarra::ServerAddress::Parse(s);
  return a ? "" : "not an IPv4 address or host name with an optional port 1..65535: " + s;
}

void AddNetworkOptions(CLI::App& c, RideOptions& r) {
  // Bound to no variable: ParseCommandLine reads its count to set the network mode.
  auto* host = c.add_flag("--host")->description("Host a ride on the local network (other players' lobbies list it)");
  auto* join = c.add_option("--join", r.joinAddress, "Join the ride hosted at ADDRESS[:PORT] (port 7777 by default); "
                                                     "--map must name the host's map")
                   ->check(CLI::Validator([](std::string& s) { return JoinProblem(s); }, "ADDRESS[:PORT]", "JOIN"));
  // CLI11 makes an exclusion work both ways, so one call covers either order on the command line.
  host->excludes(join);
  // Only a host may give this option; a joining player puts the port in the address, as in
  // HOST:7800. The range starts at 0 because 0 asks for a free port.
  c.add_option("--port", r.port, "With --host: the port to listen on (default 7777; 0: any free one, printed)")
      ->check(CLI::Range(0, 65535))
      ->needs(host);
  c.add_option("--name", r.name, "The rider's name shown to the others (at most 12 characters; default: the stored one)")
      ->check(CLI::Validator(
          [](std::string& s) -> std::string {
            // A name is accepted only when ShownName would leave it unchanged, so the user gets an
            // error here instead of a silently altered name in the ride.
            return Zelvarra::NetPlayer::ShownName(s) == s ? "" : "at most 12 characters, no control characters";
          },
          "NAME", "NAME"));
  c.add_option("--rider-log", r.riderLog,
               "CSV file: one row per frame for every rider this machine shows (wall-clock ms, name, own, x, y, z)");
}

// Puts the game's options on the top-level app. get_option throws for a name not yet registered,
// so the lines that look up --map, --bike and --headless must stay below the ones that add them.
void AddGameOptions(CLI::App& c, GameOptions& g) {
  c.add_flag("--headless", g.headless, "Run without a window, sound device or GL context");
  AddDataDirOption(c, g.dataDir);
  c.add_option("--duration", g.duration,
               "Stop after this much game time, s (headless: a ride 30, a scene 5; windowed: until quit)")
      ->check(Finite(0.01, kDay, "s"));
  auto* scene = c.add_option("--scene", g.scene, "Start in this scene (a name from assets/scenes/) instead of a ride");
  RideOptions& r = g.ride;
  AddMapAndBike(c, r.map, r.bike);
  // A scene and a ride are two different starts, so naming a map or bike together with --scene is
  // an error rather than one quietly winning.
  c.get_option("--map")->excludes(scene);
  c.get_option("--bike")->excludes(scene);
  c.add_option("--autopilot", r.autopilot,
               "Ride without a player: wheelie, wheelie:DEGREES (the pitch held), cruise:KMH or person (headless: wheelie)");
  AddPilotOptions(c, r.pilot);
  AddNetworkOptions(c, r);
  c.add_option("--auto-reset", r.autoReset,
               "Press reset this many seconds after the fall screen shows, s (headless: 2; negative: never)")
      ->check(Finite(-1, 3600, "s"));
  c.add_flag("--fpv", r.firstPerson, "Start in the first-person view");
  c.add_option("--audio-out", r.audioOut, "Record the ride's mix into this WAV file (loopback device: headless or no sound card)");
  WindowOptions& w = g.window;
  auto* shot = c.add_option("--screenshot", w.screenshot, "Render the frame at --at into this PNG file and exit");
  // A headless run has no GL context to render the picture with.
  c.get_option("--headless")->excludes(shot);
  c.add_option("--at", w.screenshotAt, "Game time of the screenshot, s (within --duration)")
      ->check(Finite(0, kDay, "s"))
      ->needs(shot);
  c.add_flag("--fullscreen", w.fullscreen, "Fill the screen");
  c.add_option("--lang", g.lang, "Language of the texts: pt or en (default: the system language)")
      ->check(CLI::IsMember({"pt", "en"}));
  c.add_option("--press", g.presses, "Press a key at a game time, SECONDS:KEY (Enter, Escape, Up, Down, Left, Right, "
                                     "Space); repeatable")
      ->check(CLI::Validator(
          [](std::string& s) -> std::string {
            auto p = ParseKeyPress(s);
            return p ? "" : p.error();
          },
          "SECONDS:KEY", "PRESS"));
  c.add_option("--width", w.width, "Window width, pixels")->check(CLI::Range(64, 16384));
  c.add_option("--height", w.height, "Window height, pixels")->check(CLI::Range(64, 16384));
}

// The ride tool has its own map, bike and pilot options, written to RideToolOptions, so nothing
// given after "ride" reaches the game's RideOptions.
void AddRideCommand(CLI::App& cli, RideToolOptions& o) {
  auto* c = cli.add_subcommand("ride", "Headless ride tool: one bike on a map, faster than real time, with telemetry");
  c->footer(ExitCodeHelp());
  c->add_flag("--headless")->description("Accepted for the old spelling; rides always run headless");
  AddMapAndBike(*c, o.map, o.bike);
  AddDataDirOption(*c, o.dataDir);
  c->get_option("--map")->required();
  c->get_option("--bike")->required();
  // Not marked as required, because --control lifts the need for it; ParseCommandLine makes that
  // test once both values are known.
  c->add_option("--duration", o.duration, "Game time to ride, s (required, except with --control: then until stdin ends)")
      ->check(Finite(0.02, kDay, "s"));
  auto* script = c->add_option("--script", o.script, "Ride script, CSV with the header t,throttle,steering,wheelie,revving");
  auto* pilot = c->add_option("--autopilot", o.autopilot, "cruise:KMH, wheelie, wheelie:DEGREES or person (on/off keys, 0.2 s late)");
  auto* control = c->add_option("--control", o.control,
                                "'-': lockstep, one input line throttle,steering,wheelie,revving read from stdin "
                                "before each physics step, one telemetry row written to stdout after it "
                                "(docs/ride-interface.md)");
  // With the next line, this leaves at most one source of input: script, autopilot or control.
  script->excludes(pilot);
  control->excludes(script)->excludes(pilot);
  c->add_option("--telemetry", o.telemetry, "CSV file written with one row per physics step");
  c->add_option("--audio-out", o.audioOut, "Record the ride's mix into this WAV file");
  AddPilotOptions(*c, o.pilot);
  // Pilot details mean nothing without a pilot. As --control and --script exclude the autopilot,
  // this also keeps these options from being combined with either of them.
  c->get_option("--crash-at")->needs(pilot);
  // The loop's o is an option name and hides the options struct of the same name within this
  // statement.
  for (const char* o : {"--trick-at", "--route", "--loop-from", "--lift-at", "--lift-kmh"}) c->get_option(o)->needs(pilot);
}

void AddPoseStandCommand(CLI::App& cli, PoseStandOptions& o) {
  auto* c = cli.add_subcommand("pose-stand",
                               "The rider's posing stand: a ride whose bike is frozen at a state's pitch with the "
                               "stored pose of that state; every option of the game applies too (zelvarra --help)");
  c->footer(ExitCodeHelp());
  // Options this subcommand does not know are passed up to the top-level app, so in "pose-stand
  // --map 1 --lean 0.5" the map lands in the game's options and the lean in PoseStandOptions.
  // Without this call --map would be an unknown argument here.
  c->fallthrough();
  c->add_option("--state", o.state, "Rider state, 0..7 or its name (Idle .. TrickB)");
  c->add_option("--lean", o.lean, "Lean (-1 left, 1 right)")->check(Finite(-1, 1, "of full lean"));
  c->add_option("--pitch", o.pitch, "Bike pitch, nose up (default: the state's usual angle)")
      ->check(Finite(0, 90, "degrees"));
  c->add_flag("--anim-only", o.animOnly, "Clips only, every IK weight 0");
  c->add_option("--view", o.view, "Camera: left, right, front, rear or chase");
}

void AddLanScanCommand(CLI::App& cli, LanScanOptions& o) {
  auto* c = cli.add_subcommand("lan-scan",
                               "Browse the local network as the lobby does and print each host that answers: "
                               "address, player name, map and version, tab-separated, one line each");
  c->footer(ExitCodeHelp());
  c->add_option("--seconds", o.seconds, "How long to listen, s (requests go at once and every 3 s)")
      ->check(Finite(0.1, 3600, "s"));
  c->add_option("--broadcast", o.broadcast,
                "Send requests to this address too (a subnet broadcast); default 255.255.255.255, and always "
                "every interface's own broadcast address");
  c->add_option("--port", o.port, "The hosts' discovery port")->check(CLI::Range(1, 65535));
}

void AddAdServerCommand(CLI::App& cli, AdServerOptions& o) {
  auto* c = cli.add_subcommand("ad-server",
                               "The house-ad server on its own (the game runs one inside itself by default): serves "
                               "the adverts of assets/ads and prints its root link; stops on SIGINT or SIGTERM");
  c->footer(ExitCodeHelp());
  c->add_option("--host", o.host, "Address to bind (an IPv4 literal; default 127.0.0.1, loopback only)");
  c->add_option("--port", o.port, "Port (0: a free one)")->check(CLI::Range(0, 65535));
  // The lowest accepted value is 0.1, so the negative default that means "until a signal" can only
  // come from leaving the option out.
  c->add_option("--seconds", o.seconds, "Serve this long, s (default: until a signal)")->check(Finite(0.1, kDay, "s"));
}

// True for the option alone or with its value attached: --telemetry and --telemetry=a.csv match,
// --telemetry-x does not. The size test comes first so that the index of the character after the
// name is in range.
bool Is(std::string_view a, std::string_view name) {
  return a == name || (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=');
}

// The first spellings, read as the subcommands they became.
std::vector<std::string> OldSpellingsAsSubcommands(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A command line that already starts with a subcommand is passed on untouched, so "ride
  // --telemetry a.csv" does not get a second "ride" in front. A new subcommand belongs in this
  // list as well.
  if (!args.empty() && (args[0] == "ride" || args[0] == "pose-stand" || args[0] == "settings" ||
                         args[0] == "lan-scan" || args[0] == "check-ui" || args[0] == "map-tool" ||
                         args[0] == "ad-server"))
    return args;
  bool telemetry = false, stand = false;
  for (const std::string& a : args) {
    telemetry = telemetry || Is(a, "--telemetry");
    stand = stand || a == "--pose-stand";
  }
  // The stand wins when both marks are present. "--pose-stand --state 3" becomes "pose-stand
  // --state 3", the old flag being removed because no option of that name is registered. "--map 0
  // --telemetry a.csv" only gains "ride" in front, as --telemetry is still an option there.
  if (stand) {
    std::erase(args, std::string("--pose-stand"));
    args.insert(args.begin(), "pose-stand");
  } else if (telemetry) {
    args.insert(args.begin(), "ride");
  }
  return args;
}

}  // namespace

// The options refer to members of cmd, so it is declared before the app and filled during the
// parse. Where cmd.exit gets a value the function returns at once, and the rest of cmd may be
// incomplete.
Command ParseCommandLine(int argc, char** argv) {
  Command cmd;
  CLI::App cli{"Zelvarra: a motorcycle riding game. Without a subcommand the game starts at its intro and menu; "
               "--map or --bike go straight into a ride."};
  cli.name("zelvarra");
  cli.footer(ExitCodeHelp());
  // None or one: no subcommand at all is valid and means the game itself.
  cli.require_subcommand(0, 1);
  AddGameOptions(cli, cmd.game);
  AddRideCommand(cli, cmd.rideTool);
  AddPoseStandCommand(cli, cmd.stand);
  CLI::App* settings = AddSettingsCommand(cli, cmd.settings);
  settings->footer(ExitCodeHelp());
  AddLanScanCommand(cli, cmd.lanScan);
  AddAdServerCommand(cli, cmd.adServer);
  AddCheckUiCommand(cli, cmd.checkUi);
  AddMapToolCommand(cli, cmd.mapTool);

  std::vector<std::string> args = OldSpellingsAsSubcommands(argc, argv);
  std::reverse(args.begin(), args.end());  // CLI11 takes them last first
  try {
    cli.parse(args);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a request for help as a ParseError too. exit prints the help or the message
    // and returns 0 for help; its own codes for real errors are folded into Usage, so the
    // program's exit codes stay those of ExitCode.
    const int code = cli.exit(e);
    cmd.exit = code == 0 ? 0 : static_cast<int>(ExitCode::Usage);
    return cmd;
  }
  // The count shows that the user chose the value, which the number alone cannot tell from a
  // default.
  cmd.game.ride.autoResetGiven = cli.count("--auto-reset") > 0;
  RideOptions& ride = cmd.game.ride;
  ride.nameGiven = cli.count("--name") > 0;
  if (cli.count("--host") > 0) ride.net = RideOptions::Net::Host;
  if (cli.count("--join") > 0) {
    ride.net = RideOptions::Net::Join;
    // Checked by its validator already.
    if (auto a = Zelvarra::ServerAddress::Parse(ride.joinAddress)) {
      // The text is split in two: HOST:7800 leaves HOST in joinAddress and 7800 in port. An
      // address without a port leaves ride.port at the value it had.
      if (a->port > 0) ride.port = a->port;
      ride.joinAddress = a->host;
    }
  }
  // One of these is enough to mark the command line as asking for a ride. --port needs no entry,
  // since it cannot be given without --host. A name here must match a registered option, because
  // count throws for an unknown one and the try block has ended.
  for (const char* o : {"--map", "--bike", "--autopilot", "--crash-at", "--trick-at", "--route", "--loop-from", "--lift-at", "--lift-kmh", "--auto-reset", "--fpv", "--audio-out",
                        "--host", "--join", "--name", "--rider-log"})
    cmd.game.rideGiven = cmd.game.rideGiven || cli.count(o) > 0;
  // With no subcommand none of the branches is taken and kind keeps its default.
  if (cli.got_subcommand("ride")) cmd.kind = Command::Kind::Ride;
  else if (cli.got_subcommand("pose-stand")) cmd.kind = Command::Kind::PoseStand;
  else if (cli.got_subcommand("settings")) cmd.kind = Command::Kind::Settings;
  else if (cli.got_subcommand("lan-scan")) cmd.kind = Command::Kind::LanScan;
  else if (cli.got_subcommand("ad-server")) cmd.kind = Command::Kind::AdServer;
  else if (cli.got_subcommand("check-ui")) cmd.kind = Command::Kind::CheckUi;
  else if (cli.got_subcommand("map-tool")) cmd.kind = Command::Kind::MapTool;

  // Checks across options.
  const WindowOptions& w = cmd.game.window;
  // A given --duration is at least 0.01, so a negative one means that no length was set and there
  // is nothing to compare. With --at 12 and --duration 10 the run would end before the picture,
  // which is an error; equal times pass.
  if (!w.screenshot.empty() && cmd.game.duration >= 0 && w.screenshotAt > cmd.game.duration) {
    cmd.exit = Fail(ExitCode::Usage, "--at " + Num(w.screenshotAt) + " s is past the run's --duration " +
                                         Num(cmd.game.duration) + " s");
    return cmd;
  }
  const RideToolOptions& r = cmd.rideTool;
  // Made only for the ride tool: under another command its struct still holds the defaults, and
  // the tests for missing options would refuse a valid command line.
  if (cmd.kind == Command::Kind::Ride) {
    if (!r.control.empty() && r.control != "-") {
      cmd.exit = Fail(ExitCode::Usage, "--control takes '-' (stdin and stdout), not " + r.control);
      return cmd;
    }
    // The validator lets nothing below 0.02 through, so a negative duration means the option was
    // left out. With --control - the run lasts until stdin ends and the rows go to stdout, so
    // neither a length nor a telemetry file is demanded.
    if (r.control.empty() && r.duration < 0) {
      cmd.exit = Fail(ExitCode::Usage, "ride: --duration is required (optional only with --control -)");
      return cmd;
    }
    if (r.control.empty() && r.telemetry.empty()) {
      cmd.exit = Fail(ExitCode::Usage, "ride: --telemetry is required (optional only with --control -)");
      return cmd;
    }
  }
  return cmd;
}

}  // namespace zelapp

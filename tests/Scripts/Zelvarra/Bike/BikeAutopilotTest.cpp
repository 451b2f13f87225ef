// The autopilot's command-line text: what it accepts, what it refuses, and with which message.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"

namespace {
using Zelvarra::BikeAutopilot;

// Both numbers are checked in each row, so the one the text does not set must still come back as
// its default: 40 for the speed, 30 for the pitch.
struct Good {
  std::string text;
  BikeAutopilot::Mode mode;
  float kmh;    // cruise speed, when cruising
  float pitch;  // held pitch, in a wheelie
};

TEST(BikeAutopilotParse, AcceptsCruiseAndWheelieWithOrWithoutAPitch) {
  for (const Good& c : {Good{"cruise:40", BikeAutopilot::Mode::Cruise, 40.0f, 30.0f},
                        Good{"cruise:12.5", BikeAutopilot::Mode::Cruise, 12.5f, 30.0f},
                        Good{"wheelie", BikeAutopilot::Mode::Wheelie, 40.0f, 30.0f},
                        Good{"wheelie:70", BikeAutopilot::Mode::Wheelie, 40.0f, 70.0f},
                        Good{"wheelie:60.5", BikeAutopilot::Mode::Wheelie, 40.0f, 60.5f}}) {
    SCOPED_TRACE(c.text);
    auto p = BikeAutopilot::Parse(c.text);
    // Stops the test here on a refusal, because the lines below read a value that only a
    // successful parse holds.
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p.value().mode, c.mode);
    EXPECT_FLOAT_EQ(p.value().targetKmh, c.kmh);
    EXPECT_FLOAT_EQ(p.value().holdPitch, c.pitch);
  }
}

TEST(BikeAutopilotParse, RefusesBadTextNamingIt) {
  // The number must be above 0, a pitch also below 90, with nothing after it; a colon needs a
  // number, and case matters.
  for (const std::string& text : {"", "loop", "cruise:", "cruise:fast", "cruise:0", "cruise:-5", "cruise:40kmh",
                                  "wheelie:", "wheelie:0", "wheelie:90", "wheelie:-10", "wheelie:high", "wheelie:70x",
                                  "Wheelie", "wheelie70"}) {
    SCOPED_TRACE(text);
    auto p = BikeAutopilot::Parse(text);
    ASSERT_FALSE(p);
    // The quotes make the empty text a real check: it needs '' in the message, while a bare empty
    // string would be found in any message.
    EXPECT_NE(p.error().find("'" + text + "'"), std::string::npos) << p.error();
  }
}

}  // namespace

#pragma once
/// Device services: what the game asks of the phone or computer it runs on. Each engine has one
/// (engine.GetSystem<Device>()). Headless nothing touches the window or the system beyond plain
/// queries; tests can override any answer through the `override...` members.
#include <optional>
#include <string>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/DrawList2D.h"

namespace zel {

class Engine;

enum class SleepTimeout { System, Never };

class Device : public EngineSystem {
 public:
  explicit Device(Engine& engine);

  /// A touch screen is attached.
  bool TouchScreenPresent() const;
  /// An accelerometer is available (tilt steering).
  bool GravitySensorPresent() const;
  /// A network interface other than loopback is up and has an address.
  bool InternetReachable() const;
  /// Two-letter language code of the system's preferred language, lower case ("pt", "en"),
  /// from SDL's preferred locales, else LANGUAGE / LC_ALL / LC_MESSAGES / LANG; "en" when unknown.
  std::string SystemLanguage() const;
  bool SystemLanguageIsPortuguese() const { return SystemLanguage() == "pt"; }
  /// A phone or tablet build (Android, iOS); false on desktops.
  bool IsMobilePlatform() const;
  /// The machine's model name (DMI product name, else the kernel's machine name).
  std::string DeviceModel() const;
  /// The folder for saved data, ending in '/', created when missing ("" when none can be made):
  /// overrideDataPath (the --data-dir option), else $XDG_DATA_HOME/zelvarra, else ~/.local/share/zelvarra.
  std::string PersistentDataPath() const;
  /// Frames per second the main loop aims for (60 or 90 in the game; 0 or less: uncapped).
  int targetFrameRate = 60;
  /// The screen saver: Never keeps the screen awake during the ride.
  void SetSleepTimeout(SleepTimeout t);
  SleepTimeout sleepTimeout() const { return sleep_; }
  /// Opens an http(s) link in the system browser, or a file:// link to an existing file inside
  /// the game's folder or the data folder in the system viewer; anything else is refused.
  Result<void> OpenURL(const std::string& url);
  /// The folder the game ships in (holding assets/ and docs/), ending in '/': the parent of the
  /// asset folder that holds the scenes' build list.
  std::string GameFolder() const;
  /// file:// link to `relative` (such as "docs/privacy.html") under GameFolder().
  std::string GameFileUrl(const std::string& relative) const;
  /// Asks the main loop to end after this frame.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  /// The game's version text ("0.1.0").
  std::string Version() const;
  /// Screen size, pixels: the GL window's drawable, else the first display's mode, else 1280 × 720.
  Vec2 ScreenSize() const;
  /// Dots per inch of the display, or 0 when the platform cannot tell.
  float Dpi() const;
  /// Dpi(), or `fallback` when unknown.
  float DpiOr(float fallback) const;
  /// The safe area in pixels, bottom-left origin (the whole screen where the platform has no notch data).
  Rect2D SafeArea() const;

  // Test overrides.
  std::optional<bool> overrideTouch, overrideGravity, overrideInternet, overrideMobile;
  std::optional<std::string> overrideLanguage, overrideModel, overrideDataPath;
  std::optional<Vec2> overrideScreen;
  std::optional<float> overrideDpi;
  std::optional<Rect2D> overrideSafeArea;
  /// Set by OpenURL instead of launching a browser while true (tests).
  bool dryRunUrls = false;
  std::string lastOpenedUrl;

 private:
  bool IsOwnFile(const std::string& path) const;
  Engine& engine_;
  SleepTimeout sleep_ = SleepTimeout::System;
  bool quitRequested_ = false;
};

/// Parses a POSIX locale name ("pt_BR.UTF-8", "en", "C") into a two-letter language ("" for C/POSIX).
std::string LanguageFromLocale(const std::string& locale);

void RegisterDeviceTypes();

}  // namespace zel

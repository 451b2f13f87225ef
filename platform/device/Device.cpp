/*
 * Answers questions about the host machine by asking SDL, the network interfaces, the environment
 * and the file system again at each call, so answers can change while the game runs. A set
 * override decides first where a method has one; the SDL queries then fall back to a fixed answer
 * when the engine is headless or the SDL subsystem they need is not initialised. GameFolder and
 * PersistentDataPath also feed IsOwnFile, which decides for OpenURL which file links may open.
 * ScreenSize feeds SafeArea, and Dpi feeds DpiOr.
 */
#include "platform/device/Device.h"

#include <SDL2/SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/DataFolder.h"

#ifndef ZEL_VERSION
#define ZEL_VERSION "0.1.0"
#endif

namespace zel {

namespace fs = std::filesystem;

// Takes the leading letters in lower case: "pt_BR.UTF-8" stops at "_" and gives "pt", while
// "C.UTF-8" gives "c", which counts as no language. Three-letter codes pass too, so callers must
// not assume exactly two letters.
std::string LanguageFromLocale(const std::string& locale) {
  std::string lang;
  for (char c : locale) {
    // The cast matters: std::isalpha is undefined for the negative values that non-ASCII bytes
    // have where char is signed.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (lang == "c" || lang == "posix" || lang.size() < 2 || lang.size() > 3) return "";
  return lang;
}

Device::Device(Engine& engine) : engine_(engine) {}

bool Device::TouchScreenPresent() const {
  if (overrideTouch) return *overrideTouch;
  if (engine_.headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_GetNumTouchDevices() > 0;
}

bool Device::GravitySensorPresent() const {
  if (overrideGravity) return *overrideGravity;
  if (engine_.headless() || !SDL_WasInit(SDL_INIT_SENSOR)) return false;
  // Takes device indexes, not instance ids, so the sensor's type is read without opening it.
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) return true;
  return false;
}

// Judges by the interfaces alone and contacts no host. A failed query counts as offline.
bool Device::InternetReachable() const {
  if (overrideInternet) return *overrideInternet;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // ifa_addr is null for an interface without an address, so it is tested before sa_family is
    // read below.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    int fam = a->ifa_addr->sa_family;
    // The list can also hold link-layer entries for interfaces without any IP address; only IPv4
    // and IPv6 entries count.
    if (fam == AF_INET || fam == AF_INET6) {
      up = true;
      break;
    }
  }
  freeifaddrs(list);
  return up;
}

std::string Device::SystemLanguage() const {
  if (overrideLanguage) return *overrideLanguage;
  // SDL's list first (it knows the desktop's choice); it is empty for LANG=C.UTF-8.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::string lang;
    // The list ends with an entry whose language is null. It is a single allocation, so one
    // SDL_free releases it; `lang` is a copy and outlives it.
    for (SDL_Locale* l = locales; l->language && lang.empty(); ++l) lang = LanguageFromLocale(l->language);
    SDL_free(locales);
    if (!lang.empty()) return lang;
  }
  // An unset, empty or C/POSIX variable passes the question on: with LC_ALL=C and LANG=pt_BR.UTF-8
  // the answer is "pt".
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    // LANGUAGE may list several ("pt_BR:en"): the first counts.
    std::string first(v);
    first = first.substr(0, first.find(':'));
    std::string lang = LanguageFromLocale(first);
    if (!lang.empty()) return lang;
  }
  return "en";
}

bool Device::IsMobilePlatform() const {
  if (overrideMobile) return *overrideMobile;
#if defined(__ANDROID__) || defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
  return true;
#else
  return false;
#endif
}

std::string Device::DeviceModel() const {
  if (overrideModel) return *overrideModel;
  // This path exists on Linux machines with DMI data; elsewhere the open fails and uname gives a
  // text such as "Linux x86_64".
  std::ifstream f("/sys/class/dmi/id/product_name");
  std::string name;
  if (f && std::getline(f, name) && !name.empty()) return name;
  utsname u{};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
  return "desconhecido";
}

std::string Device::PersistentDataPath() const { return ResolveDataFolder(overrideDataPath.value_or("")); }

void Device::SetSleepTimeout(SleepTimeout t) {
  // Recorded before the check, so sleepTimeout() reports the request even when there is no screen
  // to apply it to.
  sleep_ = t;
  if (engine_.headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (t == SleepTimeout::Never) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

std::string Device::GameFolder() const {
  // The asset folder that holds the build list is the game's; the folder above it ships the rest.
  const std::string list = engine_.assets().Resolve("scenes/build.json");
  if (list.empty()) return "";
  std::error_code ec;
  // With the list at /opt/g/assets/scenes/build.json the two parent steps give /opt/g/assets, and
  // the return below goes one higher to /opt/g/.
  const fs::path assets = fs::weakly_canonical(fs::path(list), ec).parent_path().parent_path();
  if (ec) return "";
  return assets.parent_path().string() + "/";
}

std::string Device::GameFileUrl(const std::string& relative) const { return "file://" + GameFolder() + relative; }

// A file:// link names an existing regular file under one of the game's own folders (after
// resolving "..", links and the like), so data cannot point the viewer at anything else.
bool Device::IsOwnFile(const std::string& path) const {
  std::error_code ec;
  // canonical fails for a path that does not exist, so a missing file is refused here.
  const fs::path file = fs::canonical(fs::path(path), ec);
  if (ec || !fs::is_regular_file(file, ec)) return false;
  for (const std::string& folder : {GameFolder(), PersistentDataPath()}) {
    if (folder.empty()) continue;
    // The base is resolved like the file; otherwise a link in the folder's own path would make the
    // two look unrelated.
    const fs::path base = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) continue;
    // Compares whole path components: against /opt/g, /opt/g/docs/a.html gives docs/a.html and is
    // accepted, while /opt/g2/a.html gives ../g2/a.html and is not.
    auto rel = file.lexically_relative(base);
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

Result<void> Device::OpenURL(const std::string& url) {
  // Only web links and the game's own files reach the viewer: a custom scheme or another file
  // from data could launch anything.
  auto lower = url;
  // Schemes are matched without regard to case. The link itself is passed on unchanged, since
  // paths can be case-sensitive.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  bool web = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
  bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  bool ownFile = clean && lower.rfind("file://", 0) == 0 && url.find('%') == std::string::npos &&
                 IsOwnFile(url.substr(7));
  if (!(web || ownFile) || !clean || url.size() > 2048) {
    Log::Warning("Link recusado: " + url.substr(0, 200));
    return Error{"only http and https links and the game's own files can be opened"};
  }
  // Set for accepted links only, and before the launch, so it holds the link even if SDL then
  // fails to open it.
  lastOpenedUrl = url;
  if (dryRunUrls || engine_.headless()) return {};
  if (SDL_OpenURL(url.c_str()) != 0) return Error{SDL_GetError()};
  return {};
}

std::string Device::Version() const { return ZEL_VERSION; }

Vec2 Device::ScreenSize() const {
  if (overrideScreen) return *overrideScreen;
  if (!engine_.headless() && SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
      int dw = 0, dh = 0;
      // The drawable is measured in pixels; on high-density displays the window size can be
      // smaller. A zero size falls through to the display mode.
      SDL_GL_GetDrawableSize(w, &dw, &dh);
      if (dw > 0 && dh > 0) return Vec2(dw, dh);
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.w > 0) return Vec2(mode.w, mode.h);
  }
  return Vec2(1280, 720);
}

float Device::Dpi() const {
  if (overrideDpi) return *overrideDpi;
  if (engine_.headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return 0.0f;
  float ddpi = 0;
  // Written as !(ddpi > 0) so that NaN is rejected along with zero and negative values. Above 2000
  // also counts as unknown, which DpiOr turns into its fallback.
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0) || ddpi > 2000) return 0.0f;
  return ddpi;
}

float Device::DpiOr(float fallback) const {
  float d = Dpi();
  return d > 0 ? d : fallback;
}

Rect2D Device::SafeArea() const {
  if (overrideSafeArea) return *overrideSafeArea;
  Vec2 s = ScreenSize();
  return {0, 0, s.x, s.y};
}

void RegisterDeviceTypes() {}

}  // namespace zel

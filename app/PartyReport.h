#pragma once
// What a networked ride run says for the people and scripts around it: the port a host listens
// on, each player who joins or leaves the host (by name), and optionally a CSV of every rider's
// position per frame with the wall clock, so that several machines' views can be compared. A
// headless client that is back in the menu (its host left) ends its run.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Behaviour.h"

namespace zelapp {

class PartyReport : public zel::Behaviour {
 public:
  /// Print the host's port and the joins and leaves on stdout.
  bool report = false;
  /// End the run once the menu is the active scene again after a ride.
  bool stopInMenu = false;
  /// The run was asked to host: a host that cannot listen ends it.
  bool mustHost = false;

  /// Starts the CSV of riders (false when the file cannot be written).
  bool OpenRiderLog(const std::string& path);
  void OnLateUpdate() override;

 private:
  struct Closer {
    void operator()(std::FILE* f) const {
      if (f) std::fclose(f);
    }
  };
  std::unique_ptr<std::FILE, Closer> log_;
  bool portSaid_ = false;
  bool rode_ = false;
  bool failed_ = false;
  /// Host: net id -> name of each remote player announced.
  std::map<uint32_t, std::string> joined_;
};

}  // namespace zelapp

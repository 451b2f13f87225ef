#pragma once
// A private LAN for one test: network namespaces the test creates and deletes (root and iproute2
// needed; without them the test is skipped with the reason). Nothing here touches the machine's
// own interfaces: every veth is made inside the test's namespaces, and every address is in
// 10.231.0.0/16.
//
//   NetNamespaces lan;
//   if (auto why = lan.Create(2); !why.empty()) GTEST_SKIP() << why;  // hosts 0 and 1 on one bridge
//   lan.Inside(0, [&] { socket.Open(...); });                          // sockets stay in their namespace
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace zeltest {

class NetNamespaces {
 public:
  NetNamespaces() : id_(std::to_string(::getpid()) + "_" + std::to_string(++Serial())) {}
  ~NetNamespaces() {
    if (home_ >= 0) {
      ::setns(home_, CLONE_NEWNET);
      ::close(home_);
    }
    for (const std::string& ns : made_) Run("ip netns del " + ns);
  }

  /// `hosts` namespaces on one bridge (itself in a namespace of its own), host i at
  /// 10.231.1.(i+1)/24, each with a multicast route onto the bridge. "" when ready, else why the
  /// test cannot run here.
  std::string Create(int hosts) {
    if (::geteuid() != 0) return "needs root to create network namespaces (ip netns)";
    home_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home_ < 0) return "cannot open this thread's network namespace";
    bridge_ = Add("zbr");
    if (bridge_.empty()) return "ip netns add is not permitted here (or iproute2 is missing)";
    if (!Run("ip -n " + bridge_ + " link add br0 type bridge mcast_snooping 0") || !Run("ip -n " + bridge_ + " link set br0 up"))
      return "cannot make a bridge (no bridge support in this kernel?)";
    for (int i = 0; i < hosts; ++i) {
      const std::string ns = Add("zh" + std::to_string(i));
      if (ns.empty()) return "ip netns add failed";
      hosts_.push_back(ns);
      const std::string port = "p" + std::to_string(i);
      if (!Run("ip -n " + bridge_ + " link add " + port + " type veth peer name eth0 netns " + ns) ||
          !Run("ip -n " + bridge_ + " link set " + port + " master br0") ||
          !Run("ip -n " + bridge_ + " link set " + port + " up") ||
          !Run("ip -n " + ns + " addr add " + Address(1, i) + "/24 brd + dev eth0") ||
          !Run("ip -n " + ns + " link set eth0 up") || !Run("ip -n " + ns + " link set lo up") ||
          !Run("ip -n " + ns + " route add 224.0.0.0/4 dev eth0"))
        return "cannot wire namespace " + ns;
    }
    return "";
  }

  /// A second subnet, 10.231.2.0/24, on a veth pair of its own between host `a` (.1) and a new
  /// host (.2, returned as its index); `a` also gets a default route onto the bridge, so that
  /// the limited broadcast goes there and the new host hears only 10.231.2.255.
  int AddSubnetHost(int a) {
    const std::string ns = Add("zh" + std::to_string(hosts_.size()));
    EXPECT_FALSE(ns.empty());
    hosts_.push_back(ns);
    EXPECT_TRUE(Run("ip -n " + hosts_[a] + " link add eth1 type veth peer name eth0 netns " + ns));
    EXPECT_TRUE(Run("ip -n " + hosts_[a] + " addr add 10.231.2.1/24 brd + dev eth1"));
    EXPECT_TRUE(Run("ip -n " + hosts_[a] + " link set eth1 up"));
    EXPECT_TRUE(Run("ip -n " + hosts_[a] + " route add default via " + Address(1, a == 0 ? 1 : 0)));
    EXPECT_TRUE(Run("ip -n " + ns + " addr add 10.231.2.2/24 brd + dev eth0"));
    EXPECT_TRUE(Run("ip -n " + ns + " link set eth0 up"));
    EXPECT_TRUE(Run("ip -n " + ns + " link set lo up"));
    return static_cast<int>(hosts_.size()) - 1;
  }

  /// Host i's address on the bridge ("10.231.1.1" for host 0).
  static std::string Address(int subnet, int i) {
    return "10.231." + std::to_string(subnet) + "." + std::to_string(i + 1);
  }
  const std::string& Name(int i) const { return hosts_.at(i); }

  /// Runs `fn` with this thread inside host i's namespace (sockets made there stay there).
  void Inside(int i, const std::function<void()>& fn) {
    int fd = ::open(("/var/run/netns/" + hosts_.at(i)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::setns(fd, CLONE_NEWNET), 0);
    ::close(fd);
    fn();
    ASSERT_EQ(::setns(home_, CLONE_NEWNET), 0);
  }

  static bool Run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

 private:
  static int& Serial() {
    static int n = 0;
    return n;
  }
  std::string Add(const std::string& stem) {
    const std::string ns = stem + "_" + id_;
    if (!Run("ip netns add " + ns)) return "";
    made_.push_back(ns);
    return ns;
  }
  std::string id_;
  int home_ = -1;
  std::string bridge_;
  std::vector<std::string> hosts_, made_;
};

}  // namespace zeltest

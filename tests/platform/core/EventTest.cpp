/*
 * Checks how Event behaves when listeners are added or removed during a raise, and when they are
 * removed by owner.
 */
#include <gtest/gtest.h>

#include "platform/core/Event.h"

using zel::Event;

TEST(Event, ListenerRemovingItselfOrAnotherWhileRaised) {
  Event<int> ev;
  std::vector<std::string> calls;
  // Declared ahead of the listeners, which capture both ids by reference and read them only once
  // raised.
  Event<int>::Id second = 0;
  Event<int>::Id first = 0;
  first = ev.Add([&](int v) {
    calls.push_back("a" + std::to_string(v));
    ev.Remove(first);   // itself
    ev.Remove(second);  // and the next one, which must not run
  });
  second = ev.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  ev.Add([&](int v) {
    calls.push_back("c" + std::to_string(v));
    ev.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });  // waits for the next raise
  });
  ev.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1"}));
  calls.clear();
  // Just one late listener answers: this raise adds a second, which waits in its turn.
  ev.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"c2", "late2"}));
}

TEST(Event, RemoveByOwnerAndEmptyRaise) {
  Event<> ev;
  ev.Invoke();  // nothing listens: nothing happens
  int owner = 0, hits = 0;
  ev.Add([&] { ++hits; }, &owner);
  ev.Add([&] { ++hits; }, &owner);
  ev.Add([&] { hits += 10; });
  ev.RemoveOwner(&owner);
  ev.Invoke();
  EXPECT_EQ(hits, 10);
  EXPECT_EQ(ev.Count(), 1);
}

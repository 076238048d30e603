/*
 * Checks that a lock on a prefix shuts out a second holder until it is released, and that a
 * missing prefix does not count as another instance.
 */
#include "platform/windows/instance_lock.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;
using win::InstanceLock;

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempPrefix prefix;
  auto first = std::make_unique<InstanceLock>(prefix.root());
  EXPECT_TRUE(first->held());
  EXPECT_FALSE(first->another_instance());
  {
    // flock belongs to the open file, not to the process, so a second object conflicts here just
    // as another process would.
    InstanceLock second(prefix.root());
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.another_instance());
  }
  first.reset();
  InstanceLock third(prefix.root());
  EXPECT_TRUE(third.held());
}

TEST(InstanceLock, APrefixThatIsMissingTellsOfNoOtherInstance) {
  TempPrefix prefix;
  InstanceLock lock(prefix.root() + "/missing");
  EXPECT_FALSE(lock.held());
  EXPECT_FALSE(lock.another_instance());
}

}  // namespace

// The shared copy between real processes: this test program and unit_peer processes that load
// Unit.so with dlopen and share its segment (named by VYK_UNIT_SHM_NAME).

#include "Unit.h"

#include "PeerProcess.h"
#include "UnitFixture.h"
#include "UserInterface.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>
#include <string>

using namespace Vyk::Unit::Test;

namespace {

const char* const kLengthMessage =
    "message:Unit.dll|You are trying to use Ulmet with different survey units. That is not possible for "
    "this application.\r\nPlease close all Ulmet applications and try again.\n";
const char* const kAngleMessage =
    "message:Unit.dll|You are trying to use Ulmet with different angle units. That is not possible for "
    "this application.\r\nPlease close all Ulmet applications and try again.\n";

bool SegmentExists(const std::string& name) {
  int fd = shm_open(name.c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A segment that this test program does not hold, for peers alone.
std::string PeersOnlySegment() {
  static std::atomic<int> counter{0};
  return "/VYK_Unit_test_" + std::to_string(getpid()) + "_peers_" + std::to_string(counter++);
}

}  // namespace

TEST_F(UnitTest, LoadingTheLibraryMapsTheNamedSegment) {
  const char* name = std::getenv("VYK_UNIT_SHM_NAME");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(SegmentExists(name)) << name;
}

TEST_F(UnitTest, SecondProcessSameFactorIsSilentDifferentIsRefusedUntilControl) {
  ControlUnitDLL();
  SetUnit(2);
  SetConvToDegrees(0.9);

  EXPECT_EQ(RunPeer({"setm=0.3048", "setd=0.9", "getm", "name"}), "ok\nok\n0.30480000000000002\nInternational Feet\n");
  EXPECT_EQ(RunPeer({"setm=1", "unit=13", "getm", "name"}),
            std::string("refused\nrefused\n0.30480000000000002\nInternational Feet\n") + kLengthMessage +
                kLengthMessage);
  EXPECT_EQ(RunPeer({"setd=1"}), std::string("refused\n") + kAngleMessage);
  EXPECT_EQ(GetConvToMeters(), 0.3048);

  // A peer in private mode sets what it likes and leaves the shared copy alone.
  EXPECT_EQ(RunPeer({"local", "setm=1852", "getm"}), "ok\nok\n1852\n");
  EXPECT_EQ(GetConvToMeters(), 0.3048);

  // After ControlUnitDLL the different factor is accepted, and this process sees it.
  EXPECT_EQ(RunPeer({"control", "unit=13", "setd=1"}), "ok\nok\nok\n");
  EXPECT_EQ(GetConvToMeters(), 1852.0);
  EXPECT_EQ(std::string(GetUnitName()), "Nautical Miles");
  EXPECT_EQ(GetConvToDegrees(), 1.0);

  // And it is fixed again for this process.
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  EXPECT_THROW(SetUnit(2), CUnitDllException);
  EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(UnitTest, FactorsAreFreedWhenTheLastProcessDetaches) {
  std::string segment = PeersOnlySegment();
  {
    CPeer holder({"setm=0.3048", "hold"}, segment);
    ASSERT_TRUE(holder.Started());
    EXPECT_EQ(holder.ReadLine(), "ok");
    EXPECT_EQ(holder.ReadLine(), "holding");
    EXPECT_TRUE(SegmentExists(segment));
    EXPECT_EQ(RunPeer({"setm=1", "getm"}, segment), std::string("refused\n0.30480000000000002\n") + kLengthMessage);
    EXPECT_EQ(holder.Finish(), "released\n");
    EXPECT_EQ(holder.Code(), 0);
  }
  EXPECT_FALSE(SegmentExists(segment));
  EXPECT_EQ(RunPeer({"getm", "setm=1", "getm"}, segment), "1\nok\n1\n");
  EXPECT_FALSE(SegmentExists(segment));
}

TEST_F(UnitTest, PeerLoadsTheLibraryByPathAndBindsEveryExport) {
  // The peer exits with 2 and names the symbol when one export is missing.
  EXPECT_EQ(RunPeer({"local", "getm"}, PeersOnlySegment()), "ok\n1\n");
}

TEST_F(UnitTest, OfProcessesRacingToFixTheFactorExactlyOneWins) {
  std::string segment = PeersOnlySegment();
  CPeer holder({"hold"}, segment);  // keeps the segment while the racers come and go
  ASSERT_EQ(holder.ReadLine(), "holding");

  constexpr int kRacers = 8;
  std::vector<std::unique_ptr<CPeer>> racers;
  for (int i = 0; i < kRacers; ++i)
    racers.push_back(std::make_unique<CPeer>(std::vector<std::string>{"setm=" + std::to_string(i + 1), "getm"}, segment));
  int winners = 0;
  std::set<std::string> seen;
  for (auto& racer : racers) {
    std::string result = racer->ReadLine();
    std::string factor = racer->ReadLine();
    racer->Finish();
    winners += result == "ok" ? 1 : 0;
    EXPECT_TRUE(result == "ok" || result == "refused") << result;
    seen.insert(factor);  // every racer reads the winner's factor afterwards
  }
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(holder.Finish(), "released\n");
}

#include <gtest/gtest.h>

#include "KernelSettings.h"
#include "PresentationSettings.h"

namespace Vyk {
namespace {

// The kernel's record and the presentation settings are one class: the named values travel with
// copies and take no part in the snapshot test, which is the record's inequality.
TEST(KernelSettings, NamedValuesAreCopiedNotComparedAndInequalityIsTheSnapshotTest) {
  static_assert(std::is_same_v<PresentationSettings, CKernelSettings>);
  CKernelSettings a;
  a.m_NamedValues["draft"] = 7;
  const CKernelSettings copy = a;
  EXPECT_EQ(copy.m_NamedValues.at("draft"), 7);
  CKernelSettings b;
  EXPECT_FALSE(a != b);
  b.m_nViewClass = 3;
  b.m_HiddenTextGroups.insert(21);
  EXPECT_FALSE(a != b);
  b.m_bShowCoverageOutline = false;  // the cross-cell depth search
  EXPECT_TRUE(a != b);
}

}  // namespace
}  // namespace Vyk

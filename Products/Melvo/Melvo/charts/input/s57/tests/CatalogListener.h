#pragma once
// For the catalogue tests: a fresh catalogue and notifier per test, and the notifications heard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalog.h"
#include "Notifier.h"

namespace Vyk::S57::Test {

class CHeard : public INotificationListener {
 public:
  void OnNotification(const CNotification& n) override {
    texts.push_back(std::to_string(n.kind) + " " + n.key + (n.arguments.empty() ? "" : " " + n.arguments[0]));
  }
  std::vector<std::string> texts;
};

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CCatalog::ResetInstance();
    CNotifier::ResetInstance();
    CNotifier::Instance().AddListener(&heard);
    catalog = CCatalog::Instance();
  }
  void TearDown() override {
    CNotifier::ResetInstance();
    CCatalog::ResetInstance();
  }
  CHeard heard;
  CCatalog* catalog = nullptr;
};

}  // namespace Vyk::S57::Test

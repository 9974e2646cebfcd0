/*
 * Binds a record layout to a block capacity, type number and version through CZLDBlockManager,
 * which does the appending, reading, loading and saving. The classes add nothing but its inherited
 * constructors, which take the CZLDFile that the lists work on.
 */
#pragma once
// The seven record lists of a terrain model, one block type each.

#include "ZLDBlockManager.h"
#include "ZLDItemRecords.h"

namespace VYK::ZLD2 {

class CZLDLineFiles : public CZLDBlockManager<SLineFile, 50, kTypeLineFiles, kVersionLineFiles> {
 public:
  using CZLDBlockManager::CZLDBlockManager;
};
class CZLDSystems : public CZLDBlockManager<SSystem, 10, kTypeSystems, kVersionSystems> {
 public:
  using CZLDBlockManager::CZLDBlockManager;
};
class CZLDTransducers : public CZLDBlockManager<STransducer, 10, kTypeTransducers, kVersionTransducers> {
 public:
  using CZLDBlockManager::CZLDBlockManager;
};
class CZLDPings : public CZLDBlockManager<SPing, 1000, kTypePings, kVersionPings> {
 public:
  using CZLDBlockManager::CZLDBlockManager;
};
class CZLDValidationNodes : public CZLDBlockManager<SValidationNode, 100, kTypeValidationNodes, kVersionValidationNodes> {
 public:
  using CZLDBlockManager::CZLDBlockManager;
};
class CZLDStrings : public CZLDBlockManager<SString, 10, kTypeStrings, kVersionStrings> {
 public:
  using CZLDBlockManager::CZLDBlockManager;
};
class CZLDTransducerPositions : public CZLDBlockManager<STransducerPosition, 1000, kTypeTransducerPositions, kVersionTransducerPositions> {
 public:
  using CZLDBlockManager::CZLDBlockManager;
};

// A payload is the 4-byte count plus capacity times record size: 10 systems of 532 bytes give 4 +
// 5320 = 5324. CollectBlocks refuses a block of another size, so changing a record or capacity
// makes existing files unreadable.
static_assert(CZLDLineFiles::kPayloadSize == 128004);
static_assert(CZLDSystems::kPayloadSize == 5324);
static_assert(CZLDTransducers::kPayloadSize == 364);
static_assert(CZLDPings::kPayloadSize == 32004);
static_assert(CZLDValidationNodes::kPayloadSize == 3604);
static_assert(CZLDStrings::kPayloadSize == 41044);
static_assert(CZLDTransducerPositions::kPayloadSize == 32004);

}  // namespace VYK::ZLD2

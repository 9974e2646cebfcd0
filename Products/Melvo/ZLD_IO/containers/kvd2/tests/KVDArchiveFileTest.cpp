// The older KVD generation: headers of every version laid out by hand (nested records through
// their own writers), stop points of the section masks, error codes, and the writer.

#include "KVDArchiveFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ByteVectorArchive.h"
#include "KVD.h"
#include "LittleEndian.h"
#include "TempFolder.h"

namespace Vyk::KVD2 {
namespace {

using Bytes = std::vector<uint8_t>;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;

// Builds whole old-generation files as byte vectors, writes them to a temporary folder and
// compares what KVDArchiveFile loads, refuses or writes. Header lays out the part that the valid
// images start with; the tests then append sections, each an int32 tag and its payload, with tag 0
// as the end mark. Nested records are produced by their own Save, so the tests pin down the
// framing around them rather than the record layouts. The fixture's LoadAll goes through a real
// file and turns the outcome into text, where an empty string means success.
void I32(Bytes& b, int32_t v) { LE::Append<int32_t>(b, v); }
// The record is saved into a vector of its own and then appended, so its archive starts at
// position 0 wherever the record ends up. The form goes straight to Save: these tests use 1 for
// the history and the nodes and 5 for a transducer.
void Record(Bytes& b, const ISerializable& record, int32_t form = 0) {
  Bytes body;
  ByteVectorArchive archive(body);
  record.Save(archive, form);
  b.insert(b.end(), body.begin(), body.end());
}
// The length takes one byte, so a string may have at most 255 characters; 256 would store a length
// of 0 in front of 256 bytes.
void Compact(Bytes& b, const std::string& s) {
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

CSystem System(int32_t id) {
  CSystem s;
  s.SetSystemID(id);
  s.SetName("S" + std::to_string(id));
  return s;
}

// Header of a version 1..7, with two systems (IDs 5 and 6).
Bytes Header(int32_t version, int32_t flag = 0) {
  Bytes b;
  I32(b, 1);
  // The version lands at offset 4, where the bad-input test overwrites it.
  I32(b, version);
  // Before version 7 the configuration is three loose strings, which load as project name, name of
  // the single vehicle and user name. Version 7 stores a whole configuration record in their
  // place.
  if (version < 7) {
    Compact(b, "Harbour");
    Compact(b, "Vessel One");
    Compact(b, "Anna");
  } else {
    CConfiguration c;
    c.SetProjectName("Harbour7");
    Record(b, c);
  }
  Record(b, CGeodetic());
  Record(b, ::CSurveyLine());
  Record(b, CHistory(), 1);
  I32(b, 2);
  Record(b, System(5));
  Record(b, System(6));
  // The flag exists in versions 2 to 6 and the two along-line limits from 2 on: version 1 has
  // neither, version 7 has just the limits.
  if (version >= 2 && version <= 6) I32(b, flag);
  if (version >= 2) {
    LE::Append<double>(b, 12.5);
    LE::Append<double>(b, 99.0);
  }
  return b;
}

class KVDArchiveFileTest : public ::testing::Test {
 protected:
  CTempFolder m_folder{"kvdarchive"};
  // This initialiser uses m_folder, so it must stay declared after it.
  std::string m_path = m_folder.File("old.kvd");

  // Loads bytes with LoadAll; returns the error text ("" on success).
  std::string LoadAll(const Bytes& bytes, CKVD& model) {
    WriteBytes(m_path, bytes);
    KVDArchiveFile file;
    // A failed load without a message becomes "failed", because an empty text would pass for
    // success.
    return file.LoadAll(model, m_path) ? "" : file.Error().empty() ? "failed" : file.Error();
  }
};

TEST_F(KVDArchiveFileTest, HeaderVersionOneMakesOneVehicle) {
  Bytes b = Header(1);
  I32(b, 0);
  CKVD model;
  ASSERT_EQ(LoadAll(b, model), "");
  EXPECT_EQ(model.GetVersion(), 1);
  EXPECT_TRUE(model.IsOlderGeneration());
  EXPECT_EQ(model.GetConfiguration().GetProjectName(), "Harbour");
  EXPECT_EQ(model.GetConfiguration().GetUserName(), "Anna");
  ASSERT_EQ(model.GetConfiguration().Vehicles().size(), 1u);
  EXPECT_EQ(model.GetConfiguration().Vehicles()[0].GetID(), 1);
  EXPECT_EQ(model.GetConfiguration().Vehicles()[0].GetRefNodeID(), 1);
  EXPECT_EQ(model.GetConfiguration().Vehicles()[0].GetName(), "Vessel One");
  // Version 1 stores no along-line limits, so the minimum stays 0.
  EXPECT_EQ(model.GetAlongLineMin(), 0.0);
  ASSERT_EQ(model.GetSystemCount(), 2u);
  EXPECT_EQ(model.GetSystem(1)->GetSystemID(), 6);
  EXPECT_EQ(model.GetFileName(), m_path);
}

TEST_F(KVDArchiveFileTest, HeaderVersionThreeFlagStoredAsTwo) {
  Bytes b = Header(3, 2);
  I32(b, 0);
  CKVD model;
  ASSERT_EQ(LoadAll(b, model), "");
  // The stored 2 must count as set; a comparison with 1 would lose the flag.
  EXPECT_TRUE(model.GetConfiguration().GetFlag());
  EXPECT_EQ(model.GetAlongLineMin(), 12.5);
  EXPECT_EQ(model.GetAlongLineMax(), 99.0);
}

TEST_F(KVDArchiveFileTest, HeaderVersionSevenWithoutEndTagReadsComplete) {
  CKVD model;
  // No tag follows the header here: the end of the data at a section boundary counts as the end
  // mark.
  ASSERT_EQ(LoadAll(Header(7), model), "");
  EXPECT_EQ(model.GetVersion(), 7);
  EXPECT_EQ(model.GetConfiguration().GetProjectName(), "Harbour7");
  EXPECT_TRUE(model.HasHeader());
}

TEST_F(KVDArchiveFileTest, BadInputFailsWithItsCodeAndTag) {
  Bytes nodes5 = Header(7);
  I32(nodes5, 32);
  // This is the section's own version. The node section that loads in the mask test has 6.
  I32(nodes5, 5);
  I32(nodes5, 0);
  Bytes tag3 = Header(7);
  I32(tag3, 3);
  Bytes version0 = Header(7), version8 = Header(7);
  LE::Put<int32_t>(&version0[4], 0);
  LE::Put<int32_t>(&version8[4], 8);
  Bytes points;  // a point-data section whose first record names no system
  points = Header(7);
  I32(points, 2);
  I32(points, 1);
  CPointData record;
  record.MutableValues().systemID = 9;
  Record(points, record);
  Bytes truncated = Header(7);
  // Three bytes less cut into the last double of the header, the 99.0.
  truncated.resize(truncated.size() - 3);
  Bytes hugeCount = Header(7);
  I32(hugeCount, 4);
  // The count promises 2147483647 fixes and none follow, so the reader has to fail on the missing
  // data.
  I32(hugeCount, 0x7FFFFFFF);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* expected;
  } cases[] = {
      {"8 bytes only", {1, 0, 0, 0, 7, 0, 0, 0}, "code: \"7\""},
      {"3 bytes: not even a section tag", {1, 2, 3}, "KVD - code: \"5\""},
      {"empty file", {}, "KVD - code: \"5\""},
      {"header version 0", version0, "KVD Header - code: \"7\""},
      {"header version 8", version8, "KVD Header - code: \"7\""},
      {"node section version 5", nodes5, "KVD Node - code: \"7\""},
      {"section tag 3", tag3, "KVD - code: \"5\""},
      {"point data of no system", points, "KVD - code: \"5\""},
      {"fix count beyond the file", hugeCount, "code: \"5\""},
      {"truncated header", truncated, "code: \"7\""},
  };
  // The expected text is searched for as a part of the message, so cases that give just the code
  // leave the words before it open. A failed load must also leave the model without a file name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKVD model;
    const std::string error = LoadAll(c.bytes, model);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_TRUE(model.GetFileName().empty());
  }
  KVDArchiveFile file;
  CKVD model;
  EXPECT_FALSE(file.LoadAll(model, m_folder.File("missing.kvd")));
  EXPECT_EQ(file.Error(), "cannot open the file");
}

TEST_F(KVDArchiveFileTest, MasksStopWhereTheyShould) {
  // Header, point data (3 records of system 5, the second naming 6), fixes, nodes,
  // transducers of system 5, end.
  Bytes b = Header(7);
  I32(b, 2);
  I32(b, 3);
  // System 6 is in the header too, so the second record could be assigned to it; the last check
  // shows that it is not.
  for (uint8_t id : {5, 6, 5}) {
    CPointData record;
    record.MutableValues().systemID = id;
    Record(b, record);
  }
  I32(b, 4);
  I32(b, 2);
  CFixData fix;
  fix.Set(3, 10.0);
  Record(b, fix);
  fix.Set(9, 11.0);
  Record(b, fix);
  I32(b, 32);
  I32(b, 6);
  I32(b, 1);
  CKVDNode node;
  node.SetNodeID(4);
  Record(b, node, 1);
  I32(b, 16);
  I32(b, 1);
  CTransducer transducer;
  transducer.MutableHeader().systemID = 5;
  transducer.MutableHeader().transducerID = 2;
  Record(b, transducer, 5);
  I32(b, 0);
  WriteBytes(m_path, b);

  struct Case {
    const char* what;
    bool fixes, coverage, nodes;
    std::size_t fixCount, nodeCount, transducers;
  } cases[] = {
      // The point data read before the stop becomes a transducer of system 5 when the systems
      // finish loading; the transducer section itself is never reached.
      {"mask 1: header only", false, false, false, 0, 0, 0},
      {"mask 0x45 without coverage: up to the first transducer section", true, false, false, 2, 1, 1},
      {"mask 0x45 by the coverage flag", false, true, false, 2, 1, 1},
      {"mask 0x65: after the nodes", false, false, true, 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKVD model;
    KVDArchiveFile file;
    // Sections load in file order until the stop point, so the flags choose where to stop rather
    // than what to keep. Nodes lie before tag 16 in this file, which is why one node arrives even
    // when the nodes flag is false.
    ASSERT_TRUE(file.Load(model, m_path, c.fixes, c.coverage, c.nodes)) << file.Error();
    EXPECT_EQ(model.Fixes().size(), c.fixCount);
    EXPECT_EQ(model.Nodes().Size(), c.nodeCount);
    EXPECT_EQ(model.GetSystem(0)->GetTransducerCount(), c.transducers);
  }
  CKVD model;
  KVDArchiveFile file;
  ASSERT_TRUE(file.LoadAll(model, m_path)) << file.Error();
  EXPECT_EQ(model.GetFirstFixNumber(), 3);
  EXPECT_EQ(model.GetLastFixNumber(), 9);
  // One transducer comes from the point data and one, with ID 2, from the transducer section.
  ASSERT_EQ(model.GetSystem(0)->GetTransducerCount(), 2u);
  EXPECT_NE(model.GetSystem(0)->FindTransducer(2), nullptr);
  EXPECT_EQ(model.GetSystem(1)->GetTransducerCount(), 0u) << "all point records go to the first record's system";
}

TEST_F(KVDArchiveFileTest, SavedFileReadsBackAsVersionSeven) {
  Bytes b = Header(3, 1);
  I32(b, 4);
  I32(b, 1);
  CFixData fix;
  fix.Set(3, 10.0);
  Record(b, fix);
  I32(b, 0);
  CKVD model;
  ASSERT_EQ(LoadAll(b, model), "");
  const std::string saved = m_folder.File("saved.kvd");
  // The target already exists with other content, so Save has to replace it and not append to it.
  WriteBytes(saved, {1, 2, 3});
  KVDArchiveFile file;
  ASSERT_TRUE(file.Save(model, saved)) << file.Error();
  const Bytes out = ReadBytes(saved);
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(LE::Get<int32_t>(&out[0]), 1);
  EXPECT_EQ(LE::Get<int32_t>(&out[4]), 7);
  // The writer closes the file with tag 0, although the reader also accepts a file without it.
  EXPECT_EQ(LE::Get<int32_t>(&out[out.size() - 4]), 0);
  CKVD again;
  ASSERT_TRUE(file.LoadAll(again, saved)) << file.Error();
  EXPECT_EQ(again.GetVersion(), 7);
  EXPECT_TRUE(again == model);
  // The two entries are old.kvd, written by LoadAll, and saved.kvd.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 2) << "no temporary file left";
  EXPECT_FALSE(file.Save(model, m_folder.File("no/such/folder/x.kvd")));
}

}  // namespace
}  // namespace Vyk::KVD2

// The KVD2 formatter and file: stream and packet tables, packet texts, a file laid out byte by
// byte, and our writer's files read back.

#include "KVDFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ByteVectorArchive.h"
#include "CoverageContainer.h"
#include "FixData.h"
#include "History.h"
#include "KVDNodeData.h"
#include "LittleEndian.h"
#include "MetaData.h"
#include "Ping.h"
#include "SpatialIndex.h"
#include "SurveyLine.h"
#include "SystemExtents.h"
#include "TempFolder.h"
#include "TpuContainer.h"

namespace Vyk::KVD2 {
namespace {

using Bytes = std::vector<uint8_t>;
using Vyk::Test::CTempFolder;

TEST(KVD2FileFormatTest, StreamAndPacketTables) {
  FileFormat format;
  EXPECT_EQ(format.GetName(), "ULMET_RESULTS");
  EXPECT_EQ(format.GetVersion(), 9);
  struct Stream {
    uint32_t id;
    bool valid;
    const char* name;
  } streams[] = {{1000, true, "Meta Data"},     {1005, true, "System Extents"}, {1010, true, "History"},
                 {1020, true, "Survey Line"},   {1025, true, "Coverage"},       {1030, true, "Systems Information"},
                 {1035, true, "Spatial Index"}, {2000, true, "Fixes"},          {2005, true, "Ref Nodes"},
                 {2010, true, "Validated Pings"}, {2011, true, "Raw Ping Data"}, {2012, true, "TPU"},
                 {1015, false, "????"},         {2009, false, "????"}};
  // Besides the known streams, the table holds two IDs from the gaps between them, 1015 and 2009,
  // which must be refused and get the placeholder name.
  for (const Stream& s : streams) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(format.IsValidStream(s.id), s.valid);
    EXPECT_EQ(format.GetStreamName(s.id), s.name);
  }
  const char* names[] = {"Meta Data", "Extents", "Fix Data", "Node Data", "History Item", "Survey Line",
                         "Coverage", "Spatial Index", "Validated Ping Data", "Raw Ping Data", "TPU Data"};
  // Packet types run from 11 to 21 without a gap, so a name's index is the type less 11: type 18
  // is names[7], "Spatial Index".
  for (uint32_t type = 11; type <= 21; ++type) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(format.IsValidPacketType(type));
    EXPECT_EQ(format.GetPacketName(type), names[type - 11]);
    void* object = format.CreatePacketObject(type);
    EXPECT_NE(object, nullptr);
    // The object is held as a void pointer, which carries no type, so it goes back with the same
    // packet type that created it.
    format.DeletePacketObject(type, object);
  }
  // The nearest values on either side of the range, to catch a bound that is off by one.
  for (uint32_t type : {10u, 22u}) {
    EXPECT_FALSE(format.IsValidPacketType(type));
    EXPECT_EQ(format.GetPacketName(type), "????");
    EXPECT_EQ(format.CreatePacketObject(type), nullptr);
  }
  // A null object must make both directions return false, and the bytes must come through
  // unchanged, neither cleared nor partly written.
  Bytes bytes = {1, 2, 3};
  EXPECT_FALSE(format.EncodePacket(nullptr, 13, 2, bytes));
  EXPECT_FALSE(format.DecodePacket(nullptr, 13, 2, bytes));
  EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
}

TEST(KVD2FileFormatTest, PacketTexts) {
  FileFormat format;
  EXPECT_EQ(format.DescribePacket(22, 1, {}), "Unknown packet type");
  ::CSurveyLine line;
  // One buffer serves several records in turn, so the texts below also depend on EncodeToBytes
  // replacing the earlier content instead of adding to it.
  Bytes body;
  EncodeToBytes(body, line, 1024);
  EXPECT_EQ(format.DescribePacket(16, 4, body), "Format View not implemented for this record yet");

  CFixData fix;
  // The quarter second shows that the text keeps milliseconds; the date does not appear in it.
  fix.Set(12, CVYKTime(2024, 3, 5, 10, 20, 30.25));
  fix.SetPosition(1.5, -2.25, 3.0);
  EncodeToBytes(body, fix, 0);
  EXPECT_EQ(format.DescribePacket(13, 2, body),
            "Fix Data\n\nFix Time: 10:20:30.250, Fix Number: 12\nX: 1.500, Y: -2.250, Z: 3.000");

  SpatialIndex index;
  // Finalized without a single point, the tree has all-zero bounds and no items, so the text must
  // cope with an empty index.
  index.Finalize();
  EncodeToBytes(body, index, 0);
  EXPECT_EQ(format.DescribePacket(18, 1, body),
            "Spatial index\n\nBounds: (0.00, 0.00) to (0.00, 0.00)\nSpan E-W: 0.00  Span N-S: 0.00\n\nNumber of file "
            "pointers: 0\n");

  MetaData meta;
  // Sixteen different, rising bytes make any swapped or missing byte visible in the text, which
  // groups them 4-2-2-2-6 in stored order.
  for (int i = 0; i < 16; ++i) meta.Header().guid[i] = static_cast<uint8_t>(0xA0 + i);
  meta.Header().splitSequence = 3;
  EncodeToBytes(body, meta, 0);
  const std::string text = format.DescribePacket(11, 1, body);
  // Only this passage is checked, not the whole text; a failure prints the full text to show what
  // was there instead.
  EXPECT_NE(text.find("GU ID: a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf\nSplit Sequence Nr: 3\nLast of Sequence: Not Last"),
            std::string::npos)
      << text;

  CTpuContainer tpu;
  // 3661.5 seconds are 3600 + 60 + 1.5, hence 01:01:01.500 in the text.
  tpu.SetTimeSeconds(3661.5);
  tpu.SetPingID(77);
  tpu.MutableHorizontal() = {0.25f, 0.5f};
  tpu.MutableVertical() = {0.75f, 1.0f};
  EncodeToBytes(body, tpu, 0);
  EXPECT_EQ(format.DescribePacket(21, 1, body),
            "TPU Container\n\nTime: 01:01:01.500, Ping ID: 77, Beam Count: 2\n\nFP: 0 Horz.TPU: 0.2500, Vert.TPU: "
            "0.7500\nFP: 1 Horz.TPU: 0.5000, Vert.TPU: 1.0000\n");

  // An empty body decodes into a default record; a record version the record does not know
  // raises its archive error through DescribePacket.
  EXPECT_EQ(format.DescribePacket(17, 2, {}), "Coverage container\n\n");
  // Decoding ignores the packet version of the record header and bytes behind the record.
  Bytes trailing;
  EncodeToBytes(trailing, fix, 0);
  trailing.insert(trailing.end(), {1, 2, 3});
  CFixData decoded;
  ASSERT_TRUE(format.DecodePacket(&decoded, 13, 99, trailing));
  EXPECT_EQ(decoded, fix);

  Bytes badFix = {9, 0, 0, 0, 0};
  EXPECT_THROW(format.DescribePacket(13, 2, badFix), IArchiveException);
}

// A KVD2 file laid out byte by byte: the GenBin2 header, the index record with two streams,
// and two fix packets whose bodies follow the fix record's table.
TEST(KVD2FileTest, HandMadeFileReads) {
  CTempFolder folder("kvd2");
  const std::string path = folder.File("hand.kvd");
  // The index record starts at 256, its header takes 20 bytes and its body 14344, so the first fix
  // record lands at 276 + 14344 = 14620. Bytes not set below stay 0.
  Bytes b(14620, 0);
  LE::Put<uint32_t>(&b[0], 1);
  LE::Put<int32_t>(&b[4], 9);
  // Copies the 13 characters without a terminator; the zeros already in the buffer follow them.
  std::memcpy(&b[8], "ULMET_RESULTS", 13);
  LE::Put<uint32_t>(&b[28], 2);
  // Position of the index record. Its header fields are set next, at the same distances as in
  // fixRecord: body length at +2, packet type at +6, packet version at +8.
  LE::Put<uint32_t>(&b[32], 256);
  LE::Put<uint32_t>(&b[258], 14344);
  LE::Put<uint16_t>(&b[262], 1);
  b[264] = 2;
  LE::Put<int32_t>(&b[276], 1);
  LE::Put<int32_t>(&b[280], 1);
  // Version byte, fix number and four doubles make 37 bytes. With the 20-byte header a record
  // takes 57, so the second one starts at 14677.
  const uint32_t fixBody = 1 + 4 + 32;
  const uint32_t first = 14620, second = first + 20 + fixBody;
  // The stream's entry names stream 2000, the positions of its first and last record and the
  // record count, 2. These must agree with where fixRecord puts the records.
  const uint32_t entry[7] = {1, 2000, 0, 0, first, second, 2};
  for (int f = 0; f < 7; ++f) LE::Put<uint32_t>(&b[284 + 4 * f], entry[f]);
  auto fixRecord = [&](uint32_t next, uint32_t previous, int32_t number, double x) {
    // Each record goes to the current end of the buffer, so the calls must be made in file order
    // to hit the positions worked out above. An index is kept instead of a pointer because the
    // resize may move the bytes.
    const std::size_t at = b.size();
    b.resize(at + 20 + fixBody, 0);
    LE::Put<uint16_t>(&b[at], 1);
    LE::Put<uint32_t>(&b[at + 2], fixBody);
    LE::Put<uint16_t>(&b[at + 6], 13);
    b[at + 8] = 2;
    LE::Put<uint32_t>(&b[at + 12], next);
    LE::Put<uint32_t>(&b[at + 16], previous);
    b[at + 20] = 2;  // fix version
    LE::Put<int32_t>(&b[at + 21], number);
    LE::Put<double>(&b[at + 25], 1000.0);
    LE::Put<double>(&b[at + 33], x);
    LE::Put<double>(&b[at + 41], 20.0);
    LE::Put<double>(&b[at + 49], -1.0);
  };
  // The two records link to each other, and a 0 marks each end of the chain: no previous one
  // before the first, no next one after the second.
  fixRecord(second, 0, 7, 10.0);
  fixRecord(0, first, 8, 11.0);
  Vyk::Test::WriteBytes(path, b);

  KVDFile file;
  ASSERT_TRUE(file.Open(path, KVDFile::kRead));
  CFixData fix;
  GenBin2::RecordHeader header;
  ASSERT_TRUE(file.File().ReadRecord(&fix, header, 2000, 0, 0));
  EXPECT_EQ(fix.GetFixNumber(), 7);
  EXPECT_EQ(fix.Values().x, 10.0);
  GenBin2::StreamRecords records;
  ASSERT_TRUE(file.File().FindRecords(2000, 0, 0, records));
  ASSERT_EQ(records.records.size(), 2u);
  // The second position can only be right if the reader follows the link at +12 or the last
  // position in the stream's entry.
  EXPECT_EQ(records.records[1].position, second);
  MetaData meta;
  EXPECT_FALSE(file.ReadMetaData(meta)) << "no metadata stream";
}

class KVD2WriterTest : public ::testing::Test {
 protected:
  CTempFolder m_folder{"kvd2"};
  // Built from m_folder, which therefore has to be declared first, as members are initialised in
  // order of declaration.
  std::string m_path = m_folder.File("written.kvd");

  // Builds a ping with one footprint and one raw footprint, its X position and time shifted by the
  // ID so that pings differ. The TPU lists get one value each to match the single footprint, or
  // stay empty without `withTpu`. The raw and TPU parts hold their own ping ID, which is set
  // separately.
  static CPing Ping(uint32_t id, bool withTpu) {
    CPing p;
    p.SetPingID(id);
    p.SetTimeSeconds(5000.0 + id);
    p.SetPosition(CPing::kRaw | CPing::kValidated, 100.0 + id, 200.0, -1.0);
    Footprint f;
    f.beamID = 3;
    p.MutableFootprints().push_back(f);
    p.RawFootprints().List().push_back(RawFootprint());
    p.RawFootprints().SetPingID(id);
    if (withTpu) {
      p.Tpu().MutableHorizontal().push_back(0.25f);
      p.Tpu().MutableVertical().push_back(0.5f);
      p.Tpu().SetPingID(id);
    }
    return p;
  }
};

TEST_F(KVD2WriterTest, WrittenStreamsReadBack) {
  {
    // The inner block ends this object's life before another one opens the same path for reading,
    // so the checks below see what reached the disk.
    KVDFile file;
    ASSERT_TRUE(file.Open(m_path, KVDFile::kCreate));
    MetaData meta;
    meta.Header().splitSequence = 4;
    ASSERT_TRUE(file.WriteMetaData(meta));
    meta.Header().splitSequence = 5;
    ASSERT_TRUE(file.WriteMetaData(meta)) << "a single-record stream is replaced";
    CHistoryItem other;
    ASSERT_TRUE(file.AppendHistoryItem(other));
    CFixData fix;
    fix.Set(3, 100.0);
    ASSERT_TRUE(file.AppendFix(fix));
    CKVDNodeData node;
    ASSERT_TRUE(file.AppendNodeData(17, -1, node));
    // Pings 1 and 3 carry TPU values and ping 2 does not, which gives three validated, three raw
    // and two TPU records.
    for (uint32_t id = 1; id <= 3; ++id) {
      const CPing p = Ping(id, id != 2);
      ASSERT_TRUE(file.AppendPingRecord(5, 6, p, KVDFile::kPingValidated));
      if (id != 2) {
        ASSERT_TRUE(file.AppendPingRecord(5, 6, p, KVDFile::kPingTpu));
      }
      ASSERT_TRUE(file.AppendPingRecord(5, 6, p, KVDFile::kPingRaw));
    }
    EXPECT_FALSE(file.AppendPingRecord(5, 6, Ping(9, false), 3));
    SystemExtentsContainer extents;
    // The filler is a temporary, but its result stays, because it writes through a reference into
    // `extents`.
    ExtentsFiller(extents).AddPing(5, 6, Ping(1, false));
    ASSERT_TRUE(file.WriteSystemExtents(extents));
    SpatialIndex index;
    // The offset is merely a value stored in the item; the checks below count items and do not
    // follow it to a record.
    index.Add(5, 6, 14620, Ping(1, false));
    index.Finalize();
    ASSERT_TRUE(file.WriteSpatialIndex(index));
  }
  KVDFile file;
  ASSERT_TRUE(file.Open(m_path, KVDFile::kRead));
  MetaData meta;
  ASSERT_TRUE(file.ReadMetaData(meta));
  EXPECT_EQ(meta.Header().splitSequence, 5);
  const auto nodes = file.GetNodeDataStreams();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].objectID, 17u);
  EXPECT_EQ(nodes[0].index, 0u) << "index -1 is written as 0";
  const auto pings = file.GetPingStreams();
  ASSERT_EQ(pings.size(), 1u);
  // Elements 0 and 1 are the system and transducer IDs. Elements 3, 5 and 7 are record counts, the
  // last one for TPU.
  EXPECT_EQ(pings[0][0], 5);
  EXPECT_EQ(pings[0][1], 6);
  EXPECT_EQ(pings[0][3], 3);
  EXPECT_EQ(pings[0][5], 3);
  EXPECT_EQ(pings[0][7], 2) << "the ping without TPU has no TPU record";
  EXPECT_TRUE(file.HasValidatedPings() && file.HasRawPingData() && file.HasTpuData());
  EXPECT_TRUE(file.HasSystemExtents() && file.HasSpatialIndex());
  EXPECT_FALSE(file.HasCoverage());
  SystemExtentsContainer extents;
  ASSERT_TRUE(file.ReadSystemExtents(extents));
  EXPECT_EQ(extents.GetRawCount(), 1u);
  SpatialIndex index;
  ASSERT_TRUE(file.ReadSpatialIndex(index));
  // Querying the root's own bounds must reach the leaf of the only item. Query wants a strict
  // overlap, which works because a single point starts from a square of side 25 and not from an
  // empty rectangle.
  EXPECT_EQ(index.Query(index.Root().Bounds()).size(), 1u);
  CHistory history;
  ASSERT_TRUE(file.ReadHistory(history));
  EXPECT_EQ(history.Items().size(), 1u);
  CVYKTime start, end;
  EXPECT_FALSE(file.ReadHistoryTimes(start, end)) << "no recording item";
  // Closed before the same path is opened again for appending.
  file.Close();
  {
    // A later recording item gives the times when the first item is another action; a history
    // written over the stream replaces its records by index.
    KVDFile append;
    ASSERT_TRUE(append.Open(m_path, KVDFile::kAppend));
    CHistory rewritten;
    rewritten.Append(CHistoryItem(2, CVYKTime(2024, 1, 1, 0, 0, 0), CVYKTime(2024, 1, 1, 1, 0, 0)));
    rewritten.Append(CHistoryItem(CHistoryItem::kRecording, CVYKTime(2024, 2, 1, 8, 0, 0), CVYKTime(2024, 2, 1, 9, 0, 0)));
    // The stream already holds one item. Replacing by index overwrites that one and adds the
    // second, so two items are read back below and not three.
    ASSERT_TRUE(append.WriteHistory(rewritten));
    ASSERT_TRUE(append.ReadHistoryTimes(start, end));
    EXPECT_EQ(start.Format(0, ':'), "08:00:00");
    EXPECT_EQ(end.Format(0, ':'), "09:00:00");
    ASSERT_TRUE(append.ReadHistory(history));
    EXPECT_EQ(history.Items().size(), 2u);
  }
  // An object that was never opened must report failure on reading, and a mode of 3 must be
  // refused even though the path exists.
  KVDFile closed;
  EXPECT_FALSE(closed.ReadMetaData(meta));
  EXPECT_FALSE(closed.Open(m_path, 3));
}

TEST_F(KVD2WriterTest, BothBackEndsWriteTheSameBytes) {
  std::vector<Bytes> images;
  // Both kinds get the same calls in the same order, each on its own path, so any difference in
  // the images comes from the back end.
  for (int kind : {0, 1}) {
    const std::string path = m_folder.File("kind" + std::to_string(kind) + ".kvd");
    {
      KVDFile file(kind);
      ASSERT_TRUE(file.Open(path, KVDFile::kCreate));
      ASSERT_TRUE(file.WriteMetaData(MetaData()));
      for (uint32_t id = 1; id <= 40; ++id) {
        const CPing p = Ping(id, id % 3 != 0);
        // `id % 2` switches between transducers 1 and 0, so the records of their streams
        // interleave in the file and each transducer gets 20 of the 40 pings.
        ASSERT_TRUE(file.AppendPingRecord(5, id % 2, p, KVDFile::kPingValidated));
        ASSERT_TRUE(file.AppendPingRecord(5, id % 2, p, KVDFile::kPingRaw));
      }
      MetaData bigger;
      // A project name of 300 characters makes the record larger than the first one, so it no
      // longer fits in its old place, with ping records already written behind it.
      bigger.Configuration().SetProjectName(std::string(300, 'p'));
      ASSERT_TRUE(file.WriteMetaData(bigger)) << "moves the metadata record to the end";
    }
    // Read only after the block above has destroyed the file object, so that output still held
    // back by a back end is in the file.
    images.push_back(Vyk::Test::ReadBytes(path));
  }
  // Comparing the vectors covers the file length as well as every byte.
  EXPECT_EQ(images[0], images[1]);
}

}  // namespace
}  // namespace Vyk::KVD2

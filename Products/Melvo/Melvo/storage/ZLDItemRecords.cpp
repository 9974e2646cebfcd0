/*
 * Converts the item records to and from their fixed-size byte images. Each record has one
 * constexpr table that pairs members with byte offsets, and its Read and Write both run through
 * that table, so the two directions cannot drift apart. Text fields and the string's derived
 * length plug into the same tables through small field types offering Read, Write, Begin and End.
 * Changing an offset or a width changes the stored format.
 */
#include "ZLDItemRecords.h"

#include "RecordLayout.h"
#include "ZLDText.h"

namespace VYK::ZLD2 {

namespace {

using Vyk::Record::Field;
using Vyk::Record::Layout;
using Vyk::Record::Zeros;

// A wide text member in a field of `units` UTF-16 code units: read up to its terminator,
// written cut to units - 1, terminated and zero-filled.
template <class R>
struct STextField {
  // A pointer to member, so the entry holds no record itself and works on whichever one is passed
  // in.
  std::u16string R::*member;
  int offset;
  int units;
  void Read(const uint8_t* p, R& r) const { r.*member = Text::ReadField(p + offset, static_cast<std::size_t>(units)); }
  void Write(uint8_t* p, const R& r) const { Text::WriteField(p + offset, static_cast<std::size_t>(units), r.*member); }
  constexpr int Begin() const { return offset; }
  // A UTF-16 code unit takes two bytes, so 256 units at offset 512 end at 1024.
  constexpr int End() const { return offset + 2 * units; }
};

// Deduces the record type from the member pointer, which keeps the tables below free of template
// arguments.
template <class R>
constexpr STextField<R> TextField(std::u16string R::*member, int offset, int units) {
  return {member, offset, units};
}

// The string record's byte length: read as stored, written from the text as the text field
// stores it (cut to the field's units - 1).
struct SStringLength {
  int offset;
  // The stored length does not bound the text, which ends at its own terminator, so after a read
  // the two may disagree.
  void Read(const uint8_t* p, SString& r) const { r.lengthBytes = Vyk::LE::Get<int32_t>(p + offset); }
  // The record's lengthBytes is ignored here; a value set by a caller is replaced by the one
  // derived from the text.
  void Write(uint8_t* p, const SString& r) const {
    // The limit must match the one WriteField applies, or the length would count units that were
    // not stored. A text of 3 units gives 6; one too long for the 4096-byte field is cut to at
    // most 2047 units, giving at most 4094.
    const std::size_t units = Text::Cut(r.text, SString::kTextUnits - 1).size();
    Vyk::LE::Put<int32_t>(p + offset, static_cast<int32_t>(units * 2));
  }
  constexpr int Begin() const { return offset; }
  constexpr int End() const { return offset + 4; }
};

// Each item record's fields, as laid out in the table at the top of ZLDItemRecords.h.

constexpr int kLineText = SLineFile::kTextUnits;
// The five texts lie 512 bytes apart, which leaves each 255 units besides its terminator.
constexpr auto kLineFile = Layout<SLineFile>(SLineFile::kSize,
    TextField(&SLineFile::name, 0, kLineText), TextField(&SLineFile::originalName, 512, kLineText),
    TextField(&SLineFile::project, 1024, kLineText), TextField(&SLineFile::user, 1536, kLineText),
    TextField(&SLineFile::vessel, 2048, kLineText));
// Evaluated at compile time, so an edit that leaves the table not covering the record stops the
// build instead of altering files.
static_assert(kLineFile.Covers());

// pipeDiameter takes the eight bytes from 12 to 20, an offset that is not a multiple of eight.
// Going field by field keeps the image independent of the padding a compiler may put into the
// struct.
constexpr auto kSystem = Layout<SSystem>(SSystem::kSize,
    Field(&SSystem::lineFile, 0), Field(&SSystem::id, 4), Field(&SSystem::type, 8),
    Field(&SSystem::pipeDiameter, 12), TextField(&SSystem::name, 20, SSystem::kTextUnits));
static_assert(kSystem.Covers());

constexpr auto kTransducer = Layout<STransducer>(STransducer::kSize,
    Field(&STransducer::system, 0), Field(&STransducer::id, 4), Field(&STransducer::beamCount, 8),
    Field(&STransducer::roll, 12), Field(&STransducer::pitch, 20), Field(&STransducer::heading, 28));
static_assert(kTransducer.Covers());

// The system and transducer numbers take two bytes each here but four in their own records, so a
// ping can only refer to numbers that fit 16 bits. The footprint bounds at 28 and 30 are equally
// narrow.
constexpr auto kPing = Layout<SPing>(SPing::kSize,
    Field(&SPing::system, 0), Field(&SPing::transducer, 2), Field(&SPing::value1, 4), Field(&SPing::value2, 8),
    Field(&SPing::time, 12), Field(&SPing::tide, 20), Field(&SPing::firstFootprint, 28),
    Field(&SPing::lastFootprint, 30));
static_assert(kPing.Covers());

// The record keeps A, C, B, D in this order; the operations speak of (A, B, C, D).
constexpr auto kValidationNode = Layout<SValidationNode>(SValidationNode::kSize,
    Field(&SValidationNode::a, 0), Field(&SValidationNode::c, 8), Field(&SValidationNode::b, 16),
    Field(&SValidationNode::d, 24), Field(&SValidationNode::state, 32));
static_assert(kValidationNode.Covers());

// The length sits directly behind the text, at byte 4096, and is computed from the text rather
// than from the bytes just written, so the order of these entries does not matter.
constexpr auto kString = Layout<SString>(SString::kSize,
    TextField(&SString::text, 0, SString::kTextUnits), SStringLength{4096}, Field(&SString::tag, 4100));
static_assert(kString.Covers());

// The 12 bytes from offset 20 belong to no member; they are listed so that the table still
// accounts for the whole record.
constexpr auto kTransducerPosition = Layout<STransducerPosition>(STransducerPosition::kSize,
    Field(&STransducerPosition::x, 0), Field(&STransducerPosition::y, 8), Field(&STransducerPosition::height, 16),
    Zeros<STransducerPosition>(20, 12));
static_assert(kTransducerPosition.Covers());

}  // namespace

// No size is passed in any of these pairs, so p must point to at least kSize bytes of the record
// concerned.
void SLineFile::Read(const uint8_t* p) { kLineFile.Read(p, *this); }
void SLineFile::Write(uint8_t* p) const { kLineFile.Write(p, *this); }

void SSystem::Read(const uint8_t* p) { kSystem.Read(p, *this); }
void SSystem::Write(uint8_t* p) const { kSystem.Write(p, *this); }

void STransducer::Read(const uint8_t* p) { kTransducer.Read(p, *this); }
void STransducer::Write(uint8_t* p) const { kTransducer.Write(p, *this); }

void SPing::Read(const uint8_t* p) { kPing.Read(p, *this); }
void SPing::Write(uint8_t* p) const { kPing.Write(p, *this); }

void SValidationNode::Read(const uint8_t* p) { kValidationNode.Read(p, *this); }
void SValidationNode::Write(uint8_t* p) const { kValidationNode.Write(p, *this); }

void SString::Read(const uint8_t* p) { kString.Read(p, *this); }
void SString::Write(uint8_t* p) const { kString.Write(p, *this); }

void STransducerPosition::Read(const uint8_t* p) { kTransducerPosition.Read(p, *this); }
void STransducerPosition::Write(uint8_t* p) const { kTransducerPosition.Write(p, *this); }

}  // namespace VYK::ZLD2

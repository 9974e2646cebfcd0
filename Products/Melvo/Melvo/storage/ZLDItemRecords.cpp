#include "ZLDItemRecords.h"

#include <cstring>

#include "LittleEndian.h"
#include "ZLDText.h"

using Vyk::LE::Get;
using Vyk::LE::Put;

namespace VYK::ZLD2 {

void SLineFile::Read(const uint8_t* p) {
  name = Text::ReadField(p + 0, kTextUnits);
  originalName = Text::ReadField(p + 512, kTextUnits);
  project = Text::ReadField(p + 1024, kTextUnits);
  user = Text::ReadField(p + 1536, kTextUnits);
  vessel = Text::ReadField(p + 2048, kTextUnits);
}

void SLineFile::Write(uint8_t* p) const {
  Text::WriteField(p + 0, kTextUnits, name);
  Text::WriteField(p + 512, kTextUnits, originalName);
  Text::WriteField(p + 1024, kTextUnits, project);
  Text::WriteField(p + 1536, kTextUnits, user);
  Text::WriteField(p + 2048, kTextUnits, vessel);
}

void SSystem::Read(const uint8_t* p) {
  lineFile = Get<int32_t>(p + 0);
  id = Get<int32_t>(p + 4);
  type = Get<int32_t>(p + 8);
  pipeDiameter = Get<double>(p + 12);
  name = Text::ReadField(p + 20, 256);
}

void SSystem::Write(uint8_t* p) const {
  Put<int32_t>(p + 0, lineFile);
  Put<int32_t>(p + 4, id);
  Put<int32_t>(p + 8, type);
  Put<double>(p + 12, pipeDiameter);
  Text::WriteField(p + 20, 256, name);
}

void STransducer::Read(const uint8_t* p) {
  system = Get<int32_t>(p + 0);
  id = Get<int32_t>(p + 4);
  beamCount = Get<int32_t>(p + 8);
  roll = Get<double>(p + 12);
  pitch = Get<double>(p + 20);
  heading = Get<double>(p + 28);
}

void STransducer::Write(uint8_t* p) const {
  Put<int32_t>(p + 0, system);
  Put<int32_t>(p + 4, id);
  Put<int32_t>(p + 8, beamCount);
  Put<double>(p + 12, roll);
  Put<double>(p + 20, pitch);
  Put<double>(p + 28, heading);
}

void SPing::Read(const uint8_t* p) {
  system = Get<int16_t>(p + 0);
  transducer = Get<int16_t>(p + 2);
  value1 = Get<int32_t>(p + 4);
  value2 = Get<int32_t>(p + 8);
  time = Get<double>(p + 12);
  tide = Get<double>(p + 20);
  firstFootprint = Get<uint16_t>(p + 28);
  lastFootprint = Get<int16_t>(p + 30);
}

void SPing::Write(uint8_t* p) const {
  Put<int16_t>(p + 0, system);
  Put<int16_t>(p + 2, transducer);
  Put<int32_t>(p + 4, value1);
  Put<int32_t>(p + 8, value2);
  Put<double>(p + 12, time);
  Put<double>(p + 20, tide);
  Put<uint16_t>(p + 28, firstFootprint);
  Put<int16_t>(p + 30, lastFootprint);
}

// The record keeps A, C, B, D in this order; the operations speak of (A, B, C, D).
void SValidationNode::Read(const uint8_t* p) {
  a = Get<double>(p + 0);
  c = Get<double>(p + 8);
  b = Get<double>(p + 16);
  d = Get<double>(p + 24);
  state = Get<int32_t>(p + 32);
}

void SValidationNode::Write(uint8_t* p) const {
  Put<double>(p + 0, a);
  Put<double>(p + 8, c);
  Put<double>(p + 16, b);
  Put<double>(p + 24, d);
  Put<int32_t>(p + 32, state);
}

void SString::Read(const uint8_t* p) {
  text = Text::ReadField(p, kTextUnits);
  lengthBytes = Get<int32_t>(p + 4096);
  tag = Get<int32_t>(p + 4100);
}

void SString::Write(uint8_t* p) const {
  std::u16string t = Text::Cut(text, kTextUnits - 1);
  Text::WriteField(p, kTextUnits, t);
  Put<int32_t>(p + 4096, static_cast<int32_t>(t.size() * 2));
  Put<int32_t>(p + 4100, tag);
}

void STransducerPosition::Read(const uint8_t* p) {
  x = Get<double>(p + 0);
  y = Get<double>(p + 8);
  height = Get<float>(p + 16);
}

void STransducerPosition::Write(uint8_t* p) const {
  Put<double>(p + 0, x);
  Put<double>(p + 8, y);
  Put<float>(p + 16, height);
  std::memset(p + 20, 0, 12);
}

}  // namespace VYK::ZLD2

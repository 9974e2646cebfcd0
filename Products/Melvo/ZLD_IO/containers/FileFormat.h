#pragma once
// The formatter of a GenBin2 file: what its streams and packets are called and how a packet
// object becomes bytes and back. A packet object is whatever the formatter makes for a packet
// type (CreatePacketObject); GenBin2 passes it through untyped and never looks inside.

#include <cstdint>
#include <string>
#include <vector>

namespace Vyk::GenBin2 {

class IFileFormat {
 public:
  virtual std::string GetName() = 0;
  virtual int32_t GetVersion() = 0;
  virtual bool IsValidStream(uint32_t streamType) = 0;
  virtual std::string GetStreamName(uint32_t streamType) = 0;
  virtual bool IsValidPacketType(uint32_t packetType) = 0;
  virtual std::string GetPacketName(uint32_t packetType) = 0;
  // A new, empty packet object for the type, or null; freed with DeletePacketObject.
  virtual void* CreatePacketObject(uint32_t packetType) = 0;
  virtual void DeletePacketObject(uint32_t packetType, void* object) = 0;
  virtual std::string DescribePacket(uint32_t packetType, uint8_t version, const std::vector<uint8_t>& bytes) = 0;
  // Fills the object from packet bytes. May raise the archive error.
  virtual bool DecodePacket(void* object, uint16_t packetType, uint8_t version, const std::vector<uint8_t>& bytes) = 0;
  // Replaces `bytes` with the object's packet bytes. May raise the archive error.
  virtual bool EncodePacket(const void* object, uint16_t packetType, uint8_t version, std::vector<uint8_t>& bytes) = 0;

 protected:
  // Formatters are not deleted through this interface.
  ~IFileFormat() = default;
};

// The default formatter of a File made without one: name "DUMMY", version 0, every stream and
// packet valid; a packet object is a std::vector<uint8_t> holding the packet's bytes.
class DummyFormatter final : public IFileFormat {
 public:
  std::string GetName() override { return "DUMMY"; }
  int32_t GetVersion() override { return 0; }
  bool IsValidStream(uint32_t) override { return true; }
  std::string GetStreamName(uint32_t) override { return {}; }
  bool IsValidPacketType(uint32_t) override { return true; }
  std::string GetPacketName(uint32_t) override { return {}; }
  void* CreatePacketObject(uint32_t) override { return new std::vector<uint8_t>(); }
  void DeletePacketObject(uint32_t, void* object) override { delete static_cast<std::vector<uint8_t>*>(object); }
  std::string DescribePacket(uint32_t, uint8_t, const std::vector<uint8_t>&) override {
    return "Unknown Packet Details";
  }
  bool DecodePacket(void* object, uint16_t, uint8_t, const std::vector<uint8_t>& bytes) override {
    *static_cast<std::vector<uint8_t>*>(object) = bytes;
    return true;
  }
  bool EncodePacket(const void* object, uint16_t, uint8_t, std::vector<uint8_t>& bytes) override {
    bytes = *static_cast<const std::vector<uint8_t>*>(object);
    return true;
  }
};

}  // namespace Vyk::GenBin2

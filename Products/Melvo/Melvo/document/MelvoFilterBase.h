#pragma once
// The cleaning filter interface. A filter takes FilterPoints from its input reader, tests or
// changes them (Apply) and hands them on; a 16-byte class id names its class in profile files,
// a list of parameter descriptors says which values it takes, and SetParameter takes them.
// The profile run (CleaningProfile::ExecuteProfile) builds chains of filters over one area
// reader.
//
// Parameter values stay owned by the profile entry they come from: a filter keeps pointers to
// them, valid for its pass.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FilterPoint.h"
#include "ReaderBase.h"

namespace Vyk::Melvo::Filters {

// A class id: the 16 bytes of a GUID in its little-endian layout, as stored in profile files.
struct GUID {
  std::array<uint8_t, 16> bytes{};
  bool operator==(const GUID&) const = default;
  // From the registry form's fields {d1-d2-d3-d4[0..1]-d4[2..7]}.
  static constexpr GUID Make(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4) {
    GUID g;
    for (int i = 0; i < 4; ++i) g.bytes[i] = static_cast<uint8_t>(d1 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[4 + i] = static_cast<uint8_t>(d2 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[6 + i] = static_cast<uint8_t>(d3 >> (8 * i));
    for (int i = 0; i < 8; ++i) g.bytes[8 + i] = d4[i];
    return g;
  }
};

// Parameter types.
enum ParameterType : int32_t {
  kParamInteger = 1,
  kParamFloat = 2,
  kParamDouble = 3,
  kParamChoice = 4,
  kParamOption = 5,  // an option entry of the choice before it
  kParamText = 15,
};

// The value size a type takes (4 for integers, floats and choices, 8 for doubles); 0 for text
// and option entries, whose size is not fixed.
int32_t ParameterTypeSize(int32_t type);

// One descriptor. For a choice, the option entries follow it in the descriptor list and its
// default holds the ids of its options in display order (32-bit each).
struct FilterParameter {
  int32_t id = 0;
  int32_t type = 0;
  int32_t size = 0;  // value size; a choice: 4 x its options; an option entry: 0
  std::vector<uint8_t> defaultValue;
  std::string text;

  // The option ids of a choice.
  std::vector<int32_t> OptionIds() const;
};

// A parameter value handed to SetParameter (not owned).
struct Parameters {
  int32_t id = 0;
  const void* data = nullptr;
  int32_t size = 0;
};

class CMelvoFilterBase {
 public:
  virtual ~CMelvoFilterBase() = default;
  virtual void GetClassId(GUID& id) const = 0;
  virtual const std::string& GetName() const { return m_name; }
  virtual const std::vector<FilterParameter>& GetParameters() const { return m_descriptors; }
  // The text of the first descriptor with this id; empty when none.
  virtual std::string GetParameterText(int id) const;
  // Empties the values and stores the reader. True.
  virtual bool Attach(CReaderBase* reader);
  // The base keeps {id, data, size}; concrete filters check and store the value instead.
  virtual bool SetParameter(int id, const void* data, int size, bool interactive);
  // The input's next point, then Apply; the first failure, else Apply's result.
  virtual bool Next(FilterPoint& point) {
    if (!m_reader || !m_reader->Next(point)) return false;
    return Apply(point);
  }
  virtual bool Finish() { return true; }
  virtual CReaderBase* GetReader() const { return m_reader; }
  virtual bool Apply(FilterPoint& point) = 0;
  // True for a filter whose Next is the base Next above (every point-by-point filter): a pass of
  // such filters alone pulls each point from the area reader and applies the filters in order,
  // which is what pulling it through their chain gives, without the chain's calls.
  virtual bool KeepsBaseNext() const { return false; }

  uint32_t GetModeFlags() const { return m_modeFlags; }
  GUID GetClassId() const {
    GUID id;
    GetClassId(id);
    return id;
  }
  // The descriptor with this id that is not an option entry; null when none.
  const FilterParameter* FindDescriptor(int id) const;
  // The option entry of a choice (the entries after the choice's descriptor) with this id.
  const FilterParameter* FindOption(int choiceId, int optionId) const;

 protected:
  // Descriptor builders for constructors.
  void AddInteger(int32_t id, const std::string& text, int32_t defaultValue);
  void AddDouble(int32_t id, const std::string& text, double defaultValue);
  void AddChoice(int32_t id, const std::string& text, const std::vector<std::pair<int32_t, std::string>>& options);

  // The checks every concrete SetParameter makes: non-null data of the type's size.
  static bool ReadInt(const void* data, int size, int32_t& out);
  static bool ReadDouble(const void* data, int size, double& out);

  std::string m_name;
  std::vector<FilterParameter> m_descriptors;
  std::vector<Parameters> m_values;
  CReaderBase* m_reader = nullptr;
  uint32_t m_modeFlags = 0;
};

}  // namespace Vyk::Melvo::Filters

/*
 * Lets one filter feed the next by answering reader calls from the wrapped filter or that filter's
 * input. Without a filter, or an input where one is needed, calls fail or do nothing.
 */
#include "ChainReader.h"

#include "MelvoFilterBase.h"
#include "SmartReader.h"

namespace Vyk::Melvo::Filters {

void ChainReader::Attach(CReaderBase& first) {
  // The flags are copied once, so later changes to the first reader's flags do not show here.
  m_readFlags = first.GetReadFlags();
  m_writeFlags = first.GetWriteFlags();
  m_first = &first;
}

CReaderBase* ChainReader::Input() const { return m_filter ? m_filter->GetReader() : nullptr; }

bool ChainReader::Next(FilterPoint& point) { return m_filter && m_filter->Next(point); }

void ChainReader::SetOption(int key, int value) {
  if (CReaderBase* input = Input()) input->SetOption(key, value);
}

bool ChainReader::GetPing(uint32_t pingIndex, PingInfo& out) {
  CReaderBase* input = Input();
  return input && input->GetPing(pingIndex, out);
}

bool ChainReader::GetTransducerPosition(uint32_t pingIndex, TransducerPosition& out) {
  CReaderBase* input = Input();
  return input && input->GetTransducerPosition(pingIndex, out);
}

// Null for an unknown kind, so callers must check.
std::unique_ptr<CReaderBase> CreateReader(int kind) {
  switch (kind) {
    case 0:
      return std::make_unique<SmartReader>();
    case 1:
      return std::make_unique<ChainReader>();
    default:
      return nullptr;
  }
}

}  // namespace Vyk::Melvo::Filters

#pragma once
// ChainReader: presents a filter as a reader to the next filter of a chain. Next pulls the
// wrapped filter's next point; options, pings and transducer positions go to the wrapped
// filter's own input. It holds no lock and writes nothing: the chain's first reader (the area
// reader) does both.

#include "ReaderBase.h"

namespace Vyk::Melvo::Filters {

class CMelvoFilterBase;

class ChainReader : public CReaderBase {
 public:
  // Copies `first`'s read and write flags and remembers it (not owned).
  void Attach(CReaderBase& first);
  // The filter this reader presents (not owned).
  void SetFilter(CMelvoFilterBase* filter) { m_filter = filter; }
  CMelvoFilterBase* GetFilter() const { return m_filter; }
  CReaderBase* GetFirst() const { return m_first; }

  bool Prepare() override { return true; }
  bool Commit() override { return true; }
  bool Next(FilterPoint& point) override;
  bool Write(const FilterPoint& point) override { return false; }
  void SetOption(int key, int value) override;
  bool GetPing(uint32_t pingIndex, PingInfo& out) override;
  bool GetTransducerPosition(uint32_t pingIndex, TransducerPosition& out) override;

 private:
  CReaderBase* Input() const;

  CMelvoFilterBase* m_filter = nullptr;
  CReaderBase* m_first = nullptr;
};

}  // namespace Vyk::Melvo::Filters

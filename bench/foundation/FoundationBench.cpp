// XML navigation and reading on a wide document: one root holding 200,000 sibling elements
// (about 8 MB), as a layer or legend file written by another program may be.
//   MarkupWalk/any, /named, /into: CMarkup walks every sibling with FindElem() (any element),
//     with FindElem("item") past the comments between them, and going into and out of each
//     one for its child; the reference is a plain loop over the same children in the document
//     tree (PlainChildrenWalk). The walk must stay linear in the number of siblings: a walk
//     that takes longer than a second (a rescan from the first child at every step took
//     seconds) is reported as an error.
//   MarkupSetDoc: the whole text read into a document; the reference is expat alone over the
//     same text in one call, with handlers that only count (PlainExpatParse).
// Rates are elements/s; "ratio" is the reference's time over the benchmark's, both measured in
// this run (1 would be as fast as the reference).

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Markup.h"
#include "XmlDom.h"
#include "XmlReader.h"

namespace {

constexpr int kSiblings = 200'000;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const std::string& WideDocument() {
  static const std::string text = [] {
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<layers>\n";
    for (int i = 0; i < kSiblings; ++i) {
      t += "  <item id=\"" + std::to_string(i) + "\"><depth>" + std::to_string(i % 97) + "</depth></item>\n";
      if (i % 10 == 0) t += "  <!-- every tenth -->\n";
    }
    t += "</layers>\n";
    return t;
  }();
  return text;
}

const CMarkup& WideMarkup() {
  static const CMarkup markup = [] {
    CMarkup m;
    if (!m.SetDoc(WideDocument())) throw std::runtime_error("the wide document does not parse");
    return m;
  }();
  return markup;
}

const Vyk::xml::dom& WideTree() {
  static const Vyk::xml::dom tree = [] {
    std::istringstream in(WideDocument());
    Vyk::xml::reader reader(in, "UTF-8");
    Vyk::xml::dom d;
    d.load(reader);
    return d;
  }();
  return tree;
}

int PlainWalk(const Vyk::xml::dom& doc) {
  int found = 0;
  for (const auto child : doc.at(doc.root()).children) {
    const auto* e = doc.as_element(child);
    if (e && e->name == "item") ++found;
  }
  return found;
}

long PlainParse() {
  long n = 0;
  XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
  XML_SetUserData(parser, &n);
  XML_SetElementHandler(
      parser, [](void* count, const char*, const char**) { ++*static_cast<long*>(count); }, [](void*, const char*) {});
  XML_SetCharacterDataHandler(parser, [](void* count, const char*, int) { ++*static_cast<long*>(count); });
  const std::string& text = WideDocument();
  const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok) throw std::runtime_error("expat refuses the wide document");
  return n;
}

// The references' times per walk and per parse, measured once in this run.
double PlainWalkSeconds() {
  static const double seconds = [] {
    constexpr int kRounds = 20;
    const Vyk::xml::dom& tree = WideTree();
    int found = PlainWalk(tree);  // once to warm the caches
    const auto start = Clock::now();
    for (int r = 0; r < kRounds; ++r) found += PlainWalk(tree);
    benchmark::DoNotOptimize(found);
    return Seconds(start) / kRounds;
  }();
  return seconds;
}

double PlainParseSeconds() {
  static const double seconds = [] {
    constexpr int kRounds = 5;
    long n = PlainParse();  // once to warm the caches
    const auto start = Clock::now();
    for (int r = 0; r < kRounds; ++r) n += PlainParse();
    benchmark::DoNotOptimize(n);
    return Seconds(start) / kRounds;
  }();
  return seconds;
}

void Report(benchmark::State& state, double referenceSeconds, double seconds) {
  const double iterations = static_cast<double>(state.iterations());
  state.counters["elements/s"] = benchmark::Counter(kSiblings * iterations, benchmark::Counter::kIsRate);
  state.counters["ratio"] = referenceSeconds * iterations / seconds;
}

enum class Walk { Any, Named, Into };

void MarkupWalk(benchmark::State& state, Walk walk) {
  CMarkup markup = WideMarkup();
  const double reference = PlainWalkSeconds();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    markup.ResetPos();
    markup.FindElem("layers");
    markup.IntoElem();
    int found = 0;
    switch (walk) {
      case Walk::Any:
        while (markup.FindElem()) ++found;
        break;
      case Walk::Named:
        while (markup.FindElem("item")) ++found;
        break;
      case Walk::Into:
        while (markup.FindElem("item")) {
          markup.IntoElem();
          if (markup.FindElem("depth")) ++found;
          markup.OutOfElem();
        }
        break;
    }
    const double took = Seconds(start);
    seconds += took;
    benchmark::DoNotOptimize(found);
    if (found != kSiblings) {
      state.SkipWithError("the walk missed siblings");
      break;
    }
    if (took > 1.0) {
      state.SkipWithError("walking 200,000 siblings took more than a second");
      break;
    }
  }
  Report(state, reference, seconds);
}

void PlainChildrenWalk(benchmark::State& state) {
  const Vyk::xml::dom& tree = WideTree();
  const double reference = PlainWalkSeconds();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(PlainWalk(tree));
    seconds += Seconds(start);
  }
  Report(state, reference, seconds);
}

void MarkupSetDoc(benchmark::State& state) {
  const double reference = PlainParseSeconds();
  double seconds = 0;
  for (auto _ : state) {
    CMarkup markup;
    const auto start = Clock::now();
    const bool ok = markup.SetDoc(WideDocument());
    seconds += Seconds(start);
    if (!ok) {
      state.SkipWithError("the wide document does not parse");
      break;
    }
  }
  Report(state, reference, seconds);
}

void PlainExpatParse(benchmark::State& state) {
  const double reference = PlainParseSeconds();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(PlainParse());
    seconds += Seconds(start);
  }
  Report(state, reference, seconds);
}

}  // namespace

BENCHMARK_CAPTURE(MarkupWalk, any, Walk::Any)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MarkupWalk, named, Walk::Named)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MarkupWalk, into, Walk::Into)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainChildrenWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkupSetDoc)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainExpatParse)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The phrase store on large files: a 32,767-line (about 1 MB) and a 200,000-line (about 6 MB)
// GBK config.txt of mixed Chinese and ASCII lines.
//
// Each operation is timed against a baseline over the same bytes, the two run back to back in
// every iteration so that both meet the same load on a shared machine; the table at the end
// prints the ratios (the median of five repetitions):
//  - load + list rendering + caption refresh, against plain GBK decoding of the file (target:
//    at most 1.5x);
//  - create, edit and delete, each building its content, saving it over config.txt in a temp
//    folder and rendering the list again as the window does, against one plain save (GBK
//    encoding plus the write-and-replace) of the same phrase text (target: at most 2x each).
// Time per MB is printed for both sizes, so the two rows show whether the cost grows linearly.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/quiet_desktop.h"
#include "phrases/phrase_store.h"
#include "phrases/phrase_text.h"
#include "platform/desktop.h"
#include "platform/posix/gbk_codec.h"
#include "platform/utf8.h"

namespace kvchat {
namespace {

namespace fs = std::filesystem;

// Real files in one folder and GBK for the code page; nothing else is used here.
class BenchDesktop : public testing::QuietDesktop {
  public:
    explicit BenchDesktop(fs::path folder) : folder_(std::move(folder)) {}

    std::u16string programDirectory() override {
        return utf8ToUtf16(folder_.string()).value_or(u"");
    }
    bool isRegularFile(const std::u16string& path) override {
        return fs::is_regular_file(toPath(path));
    }
    std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason) override {
        std::ifstream in(toPath(path), std::ios::binary);
        Bytes bytes(fs::file_size(toPath(path)), '\0');
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            reason = u"read failed";
            return std::nullopt;
        }
        return bytes;
    }
    IoResult replaceFile(const std::u16string& path, const Bytes& bytes) override {
        fs::path temp = toPath(path);
        temp += ".new";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) return IoResult::failure(u"write failed");
        }
        std::error_code ec;
        fs::rename(temp, toPath(path), ec);
        return ec ? IoResult::failure(u"rename failed") : IoResult::success();
    }

  private:
    static fs::path toPath(const std::u16string& path) { return fs::path(utf16ToUtf8(path)); }
    fs::path folder_;
};

// One config.txt of `lines` lines in a folder of its own, with its phrase text.
struct Fixture {
    fs::path folder;
    std::unique_ptr<BenchDesktop> desktop;
    Bytes fileBytes;
    std::u16string phraseText;
};

std::u16string sampleLine(int i) {
    static const char16_t* const kTexts[] = {
        u"大家好！今天一起打副本吧", u"gg wp, 下次再来",       u"等我一下，马上回来 brb",
        u"谢谢老板 thanks!",         u"集合点在地图东北角 NE", u"需要治疗 heal pls",
    };
    std::u16string line = kTexts[i % 6];
    line += u" #";
    for (char digit : std::to_string(i)) line.push_back(static_cast<char16_t>(digit));
    return line;
}

std::map<int, Fixture>& fixtures() {
    static std::map<int, Fixture> byLines;
    return byLines;
}

Fixture& fixtureFor(int lines) {
    auto found = fixtures().find(lines);
    if (found != fixtures().end()) return found->second;

    std::string pattern = (fs::temp_directory_path() / "kvchat-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Fixture fixture{pattern, std::make_unique<BenchDesktop>(pattern), {}, {}};
    std::u16string text;
    for (int i = 0; i < lines; ++i) text += sampleLine(i) + u"\r\n";
    fixture.fileBytes = gbk::encode(text).value();
    std::ofstream(fs::path(pattern) / "config.txt", std::ios::binary)
        .write(fixture.fileBytes.data(), static_cast<std::streamsize>(fixture.fileBytes.size()));
    std::u16string message;
    fixture.phraseText = PhraseStore(*fixture.desktop).load(message).value();
    return fixtures().emplace(lines, std::move(fixture)).first->second;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the baseline and the measured operation one after the other in every iteration, so that
// both meet the same load from whatever else runs on the machine. The benchmark's time is the
// operation's; the counters give the baseline's time and the ratio of the two.
template <typename Baseline, typename Operation>
void runPaired(benchmark::State& state, const Fixture& fixture, Baseline baseline,
               Operation operation) {
    double baselineTotal = 0;
    double operationTotal = 0;
    for (auto _ : state) {
        const Clock::time_point baselineStart = Clock::now();
        baseline();
        const double baselineTime = millisecondsSince(baselineStart);
        const Clock::time_point operationStart = Clock::now();
        operation();
        const double operationTime = millisecondsSince(operationStart);
        baselineTotal += baselineTime;
        operationTotal += operationTime;
        state.SetIterationTime(operationTime / 1000.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = baselineTotal / iterations;
    state.counters["ratio"] = operationTotal / baselineTotal;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fixture.fileBytes.size()));
}

// Load, list rendering and caption refresh, against plain GBK decoding of the file's bytes.
void LoadAndRender(benchmark::State& state) {
    Fixture& fixture = fixtureFor(static_cast<int>(state.range(0)));
    runPaired(
        state, fixture, [&] { benchmark::DoNotOptimize(gbk::decode(fixture.fileBytes)); },
        [&] {
            PhraseStore store(*fixture.desktop);
            std::u16string message;
            const std::u16string phraseText = store.load(message).value();
            benchmark::DoNotOptimize(renderListItems(phraseText));
            benchmark::DoNotOptimize(renderQuickCaptions(phraseText));
        });
}

// One command as the window runs it: build the content, save it, render the list (and the
// captions for create and edit), against one plain save of the phrase text: GBK encoding and
// the write-and-replace.
template <typename BuildContent>
void runCommand(benchmark::State& state, BuildContent build, bool refreshCaptions) {
    Fixture& fixture = fixtureFor(static_cast<int>(state.range(0)));
    PhraseStore store(*fixture.desktop);
    std::u16string message;
    store.load(message);
    const std::u16string path = store.path();
    runPaired(
        state, fixture,
        [&] {
            const Bytes bytes = fixture.desktop->encodeAnsi(fixture.phraseText).value();
            if (!fixture.desktop->replaceFile(path, bytes).ok) state.SkipWithError("write");
        },
        [&] {
            const std::u16string content = build(fixture.phraseText);
            if (!store.save(content, message)) state.SkipWithError("save failed");
            const std::u16string phraseText = content + u"\r\n";
            benchmark::DoNotOptimize(renderListItems(phraseText));
            if (refreshCaptions) benchmark::DoNotOptimize(renderQuickCaptions(phraseText));
        });
}

void Create(benchmark::State& state) {
    runCommand(
        state,
        [](const std::u16string& phraseText) { return createContent(phraseText, u"新的语句 new"); },
        true);
}

void Edit(benchmark::State& state) {
    const int middle = static_cast<int>(state.range(0) / 2);
    runCommand(
        state,
        [middle](const std::u16string& phraseText) {
            return editContent(phraseText, middle, u"改过的语句 edited");
        },
        true);
}

void Delete(benchmark::State& state) {
    const int middle = static_cast<int>(state.range(0) / 2);
    runCommand(
        state,
        [middle](const std::u16string& phraseText) { return deleteContent(phraseText, middle); },
        false);
}

constexpr int kSmallFileLines = 32767;
constexpr int kLargeFileLines = 200000;

#define KVCHAT_PHRASE_BENCH(name)       \
    BENCHMARK(name)                     \
        ->Arg(kSmallFileLines)          \
        ->Arg(kLargeFileLines)          \
        ->Unit(benchmark::kMillisecond) \
        ->UseManualTime()               \
        ->Repetitions(5)
KVCHAT_PHRASE_BENCH(LoadAndRender);
KVCHAT_PHRASE_BENCH(Create);
KVCHAT_PHRASE_BENCH(Edit);
KVCHAT_PHRASE_BENCH(Delete);

// Prints the usual console output and keeps each repetition's figures for the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    struct Figures {
        double milliseconds;
        double baselineMilliseconds;
        double ratio;
    };
    std::map<std::string, std::vector<Figures>> runs;  // "Create/200000" -> repetitions

    void ReportRuns(const std::vector<Run>& reported) override {
        ConsoleReporter::ReportRuns(reported);
        for (const Run& run : reported) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            runs[run.run_name.function_name + "/" + run.run_name.args].push_back(
                {run.GetAdjustedRealTime(), run.counters.at("baseline_ms").value,
                 run.counters.at("ratio").value});
        }
    }
};

// The repetition with the median ratio stands for each row.
void printRatios(const RatioReporter& reporter) {
    struct Row {
        const char* what;
        const char* benchmark;
        const char* baseline;
        double target;  // the highest ratio that meets it
    };
    const Row rows[] = {
        {"load + render", "LoadAndRender", "plain decode", 1.5},
        {"create", "Create", "plain save", 2.0},
        {"edit", "Edit", "plain save", 2.0},
        {"delete", "Delete", "plain save", 2.0},
    };
    std::printf("\n%-14s %7s %9s %-13s %9s %10s %6s  %s\n", "operation", "lines", "ms", "baseline",
                "ms", "ms per MB", "ratio", "target");
    for (const Row& row : rows) {
        for (int lines : {kSmallFileLines, kLargeFileLines}) {
            const auto found =
                reporter.runs.find(std::string(row.benchmark) + "/" + std::to_string(lines));
            if (found == reporter.runs.end()) continue;  // filtered out
            std::vector<RatioReporter::Figures> figures = found->second;
            std::sort(figures.begin(), figures.end(),
                      [](const auto& a, const auto& b) { return a.ratio < b.ratio; });
            const RatioReporter::Figures& median = figures[figures.size() / 2];
            const double megabytes =
                static_cast<double>(fixtureFor(lines).fileBytes.size()) / (1024.0 * 1024.0);
            std::printf("%-14s %7d %9.2f %-13s %9.2f %10.2f %6.2f  <= %.1f %s\n", row.what, lines,
                        median.milliseconds, row.baseline, median.baselineMilliseconds,
                        median.milliseconds / megabytes, median.ratio, row.target,
                        median.ratio <= row.target ? "ok" : "MISSED");
        }
    }
}

void removeFixtures() {
    for (const auto& [lines, fixture] : fixtures()) {
        std::error_code ec;
        fs::remove_all(fixture.folder, ec);
    }
}

}  // namespace
}  // namespace kvchat

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kvchat::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kvchat::printRatios(reporter);
    kvchat::removeFixtures();
    benchmark::Shutdown();
    return 0;
}

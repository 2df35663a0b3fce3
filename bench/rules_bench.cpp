// The rule-list operations that run while the user waits, on lists of up to 10,000 rules:
// the check (with and without questions), the nesting test (computed and cached), the sort
// and the reading of a rule-list file. The pairwise nesting test is there for comparison.
#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QSet>

#include "rules/rulecheck.h"
#include "rules/rulefile.h"
#include "rules/ruleorder.h"

namespace {

struct List {
    QList<bool> drap;
    QStringList rech;
    QStringList repl;
};

// Distinct words of 4 to 14 letters, accents included, none inside another (no finding).
List makeList(int rules, bool withFindings) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzéèàçœ");
    QRandomGenerator rng(42);
    List l;
    l.drap << false;
    l.rech << QStringLiteral("windows-1252");
    l.repl << QStringLiteral("UTF-8");
    QSet<QString> seen;
    while (l.rech.size() <= rules) {
        QString w = QStringLiteral("#");  // keeps one word from sitting inside another
        const int len = 4 + int(rng.bounded(11));
        for (int k = 0; k < len; ++k) w += letters[int(rng.bounded(letters.size()))];
        w += QLatin1Char('#');
        if (seen.contains(w)) continue;
        seen.insert(w);
        l.drap << true;
        l.rech << w;
        l.repl << w.toUpper() + QStringLiteral("!");
    }
    if (withFindings)  // one text searched twice every 100 rules
        for (int i = 100; i <= rules; i += 100) l.rech[i] = l.rech[i - 1];
    return l;
}

Rules::CheckQuestions keepEverything() {
    Rules::CheckQuestions q;
    q.identical = [](const QString&) { return 1; };
    q.duplicate = [](const QString&, const QString&, const QString&) { return 1; };
    q.chain = [](const QString&, const QString&, const QString&, bool) { return 1; };
    q.altHeld = [] { return false; };
    q.unknownAnswer = [] {};
    return q;
}

// Arguments: rule count, whether the list has findings, whether the check asks its
// questions.
void BM_Check(benchmark::State& state) {
    const List base = makeList(int(state.range(0)), state.range(1) != 0);
    const Rules::CheckQuestions q = keepEverything();
    const bool questions = state.range(2) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        List l = base;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            Rules::checkRuleList(l.drap, l.rech, l.repl, int(l.drap.size()) - 1, questions, q));
    }
}
BENCHMARK(BM_Check)
    ->Args({1000, 0, 1})
    ->Args({10000, 0, 1})
    ->Args({10000, 1, 1})
    ->Args({10000, 1, 0})
    ->Unit(benchmark::kMillisecond);

void BM_Nesting(benchmark::State& state) {
    const List l = makeList(int(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(Rules::hasNesting(l.rech, int(l.rech.size()) - 1));
}
BENCHMARK(BM_Nesting)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the status dot pays at each repaint once the list has not changed.
void BM_NestingCached(benchmark::State& state) {
    const List l = makeList(int(state.range(0)), false);
    Rules::NestingCache cache;
    cache.value(l.rech, int(l.rech.size()) - 1);
    for (auto _ : state) benchmark::DoNotOptimize(cache.value(l.rech, int(l.rech.size()) - 1));
}
BENCHMARK(BM_NestingCached)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NestingPairwise(benchmark::State& state) {
    const List l = makeList(int(state.range(0)), false);
    const int n = int(l.rech.size()) - 1;
    for (auto _ : state) {
        bool found = false;
        for (int i = 0; i < n && !found; ++i)
            for (int k = i + 1; k <= n && !found; ++k)
                found = l.rech[k].contains(l.rech[i], Qt::CaseInsensitive);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NestingPairwise)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    const List base = makeList(int(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        List l = base;
        state.ResumeTiming();
        Rules::sortRuleList(l.drap, l.rech, l.repl, int(l.drap.size()) - 1);
    }
}
BENCHMARK(BM_Sort)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
    const List l = makeList(int(state.range(0)), false);
    const QByteArray bytes = Rules::formatRuleFile(l.drap, l.rech, l.repl, int(l.drap.size()) - 1);
    for (auto _ : state) {
        const Rules::LinesRead lines = Rules::splitTextLines(bytes, Rules::kMaxLastIndex + 1);
        benchmark::DoNotOptimize(Rules::buildRuleList(Rules::parseRuleLines(lines.lines), lines.overLimit));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadFile)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

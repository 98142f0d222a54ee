// The script runtime against Lua 5.4 on the same work, side by side in one run: a loop of 10
// million additions to a local variable, fib(27) by recursion, a text built of 100,000 pieces,
// and one million evaluations of a memo expression that multiplies two fields of a data set and
// adds a constant. Each row's ratio to Lua's time is printed after the runs.
// Goal: within 3 times Lua's time on every row (stretch: 1.5 times).

#include "kit/script/runtime/report_context.h"
#include "kit/script/runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <QString>

#include <cstdio>
#include <map>
#include <string>

namespace {

using zarvel::script::AggregateSite;
using zarvel::script::ReportContext;
using zarvel::script::Runtime;
using zarvel::script::ScriptLanguage;
using zarvel::script::Value;

// The function names match those in kLua, because the benchmarks and main call both sides by name;
// change the two scripts together. Loop's sum is 50000005000000, more than 32 bits hold, so the
// comparison in main passes only if the script's Integer is wider than that.
const char* const kPascal = R"(
function Loop: Integer;
var i, s: Integer;
begin
  s := 0;
  for i := 1 to 10000000 do s := s + i;
  Result := s;
end;

function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;

function Build: Integer;
var i: Integer; s: String;
begin
  s := '';
  for i := 1 to 100000 do s := s + 'x';
  Result := Length(s);
end;

begin end.
)";

// Items stands in for the data set and has to hold the same values as OneRow, 2.5 and 4, or the
// two memo rows would measure different work.
const char* const kLua = R"(
function Loop()
  local s = 0
  for i = 1, 10000000 do s = s + i end
  return s
end
function Fib(n)
  if n < 2 then return n end
  return Fib(n - 1) + Fib(n - 2)
end
function Build()
  local s = ''
  for i = 1, 100000 do s = s .. 'x' end
  return #s
end
Items = { A = 2.5, B = 4 }
)";

// The data set row both sides read: two fields.
class OneRow : public ReportContext {
public:
  // The data set name is ignored and "A" gives index 0. Any other name gives 1, so a misspelt
  // field reads as B instead of being reported as unknown.
  std::optional<int> FindField(QStringView, QStringView field) override {
    return field == u"A" ? 0 : 1;
  }
  // One field is a floating value and the other an integer, as in the Lua table, so both sides do
  // the same mixed arithmetic: 2.5 * 4 + 1 = 11.
  Value FieldValue(int field) override { return field == 0 ? Value(2.5) : Value(std::int64_t{4}); }
  void DataSetFirst(QStringView) override {}
  void DataSetNext(QStringView) override {}
  bool DataSetEof(QStringView) override { return true; }
  int DataSetRecNo(QStringView) override { return 0; }
  std::optional<Value> Variable(QStringView) override { return std::nullopt; }
  void SetVariable(QStringView, const Value&) override {}
  Value Aggregate(const AggregateSite&) override { return {}; }
  double CurY() override { return 0; }
  void SetCurY(double) override {}
  double FreeSpace() override { return 0; }
  int PageNo() override { return 1; }
  int TotalPages() override { return 1; }
  void NewPage() override {}
  void ShowBand(zarvel::TfrxComponent&) override {}
  void AddAnchor(const QString&) override {}
};

// One runtime serves every Zarvel row. It is built on the first call, which in main is the check
// before the timing, so loading the script is not measured. It is never deleted and stays valid
// until the process ends.
Runtime& Zarvel() {
  static Runtime* runtime = [] {
    auto* r = new Runtime(ScriptLanguage::Pascal);
    r->Load(QString::fromUtf8(kPascal));
    r->RunMain();
    return r;
  }();
  return *runtime;
}

// The shared Lua state, built once in the same way. Running kLua defines the globals that CallLua
// and Lua_Memo look up later; a chunk that fails to load or run aborts the process.
lua_State* Lua() {
  static lua_State* state = [] {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLua) != LUA_OK) std::abort();
    return L;
  }();
  return state;
}

// A negative argument means "call without arguments", so this helper cannot pass a negative number
// to Lua.
double CallLua(const char* function, int argument = -1) {
  lua_State* L = Lua();
  lua_getglobal(L, function);
  int args = 0;
  if (argument >= 0) {
    lua_pushinteger(L, argument);
    args = 1;
  }
  // The protected call takes the function and its arguments off the stack and leaves one result.
  // Popping that result below restores the stack height; otherwise it would grow with each
  // iteration.
  if (lua_pcall(L, args, 1, 0) != LUA_OK) std::abort();
  const double result = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return result;
}

void Zarvel_Loop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Zarvel().Call(u"Loop"));
}
void Lua_Loop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CallLua("Loop"));
}
void Zarvel_Fib27(benchmark::State& state) {
  // Built before the timed loop, so the loop measures the recursive calls and not the making of
  // the argument.
  const Value n[] = {Value(std::int64_t{27})};
  for (auto _ : state) benchmark::DoNotOptimize(Zarvel().Call(u"Fib", n));
}
void Lua_Fib27(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CallLua("Fib", 27));
}
void Zarvel_Build(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Zarvel().Call(u"Build"));
}
void Lua_Build(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CallLua("Build"));
}
void Zarvel_Memo(benchmark::State& state) {
  OneRow row;
  Runtime& runtime = Zarvel();
  // The runtime is shared but row is a local, so the context is set back to null at the end;
  // otherwise the runtime would keep a pointer to a dead object.
  runtime.SetContext(&row);
  // Compiled once, outside the timed loop: the row measures evaluation alone, as the Lua side does
  // with its precompiled chunk.
  const auto expression = runtime.Compile(u"<Items.\"A\"> * <Items.\"B\"> + 1");
  for (auto _ : state)
    for (int i = 0; i < 1000000; ++i) benchmark::DoNotOptimize(runtime.Evaluate(*expression));
  runtime.SetContext(nullptr);
}
void Lua_Memo(benchmark::State& state) {
  lua_State* L = Lua();
  // Compiles the expression without running it and leaves the resulting function on the stack.
  if (luaL_loadstring(L, "return Items.A * Items.B + 1") != LUA_OK) std::abort();
  // Takes the function off the stack and stores it in the registry, which keeps it from being
  // collected and lets the loop fetch it by number. The reference is released after the last
  // iteration.
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    // One benchmark iteration is a million evaluations on both sides, so the reported times
    // compare directly.
    for (int i = 0; i < 1000000; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
      if (lua_pcall(L, 0, 1, 0) != LUA_OK) std::abort();
      benchmark::DoNotOptimize(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, chunk);
}

// Each pair needs the names Zarvel_X and Lua_X and the same time unit: main joins the rows by name
// and divides their times as they stand.
BENCHMARK(Zarvel_Loop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Lua_Loop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Zarvel_Fib27)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Lua_Fib27)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Zarvel_Build)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Lua_Build)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Zarvel_Memo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Lua_Memo)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's CPU time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    // keyed by the function's name, without the run's arguments ("Lua_Loop/min_time:1.000")
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      // A later run with the same key replaces the earlier time.
      times[name.substr(0, name.find('/'))] = run.GetAdjustedCPUTime();
    }
    // The base class still prints the normal table; this override only adds the bookkeeping.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// Compares results before timing anything, with Fib(20) = 6765 as the short case. A mismatch ends
// the program with status 1, since ratios between different computations would mean nothing.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // both sides compute the same results
  if (Zarvel().Call(u"Fib", std::vector<Value>{Value(std::int64_t{20})}).ToInt64() !=
          static_cast<std::int64_t>(CallLua("Fib", 20)) ||
      Zarvel().Call(u"Loop").ToDouble() != CallLua("Loop") ||
      Zarvel().Call(u"Build").ToInt64() != 100000) {
    std::fprintf(stderr, "the two sides disagree\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio to Lua 5.4 (CPU time; goal <= 3.0, stretch <= 1.5):\n");
  for (const char* row : {"Loop", "Fib27", "Build", "Memo"}) {
    const auto ours = reporter.times.find(std::string("Zarvel_") + row);
    const auto lua = reporter.times.find(std::string("Lua_") + row);
    // A command line filter can leave out one side of a pair; such a row has no ratio and is
    // skipped.
    if (ours == reporter.times.end() || lua == reporter.times.end()) continue;
    // Zarvel's time over Lua's: 30 ms against 20 ms prints 1.50, and below 1 means Zarvel is
    // faster.
    std::printf("  %-6s %6.2f\n", row, ours->second / lua->second);
  }
  benchmark::Shutdown();
  return 0;
}

#pragma once

// The compiled form of scripts and expressions, and the state a run works on. Internal to the
// runtime library: the compiler builds these nodes from the syntax tree once, with every name
// resolved to a slot, a global, a routine, a constant or a library function, so running never
// looks at the text or the tree again.

#include "kit/script/runtime/report_context.h"
#include "kit/script/runtime/runtime.h"
#include "kit/script/runtime/value.h"
#include "kit/script/syntax_tree.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <span>
#include <vector>

namespace zarvel::script {

struct Frame;
struct RuntimeState;
struct Routine;

// How a statement ended.
enum class Flow : std::uint8_t { Normal, Break, Continue, Exit };

struct Node {
  explicit Node(SourcePos p) : pos(p) {}
  virtual ~Node() = default;
  SourcePos pos;
};

struct Expr : Node {
  using Node::Node;
  virtual Value Eval(Frame& frame) = 0;
  // A constant's value, when the expression is one (folded at compile time).
  virtual const Value* Constant() const { return nullptr; }
};

// An expression that can be assigned to.
struct LValue : Expr {
  using Expr::Expr;
  virtual void Assign(Frame& frame, Value value) = 0;
  // The storage itself when it is a plain variable (locals, globals, var parameters), so var
  // parameters can point at it; null for properties and elements, which are copied in and out.
  virtual Value* Address(Frame& /*frame*/) { return nullptr; }
};

struct Stmt : Node {
  using Node::Node;
  virtual Flow Exec(Frame& frame) = 0;
};

using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

// The activation of a routine (or of the main block / an expression): its locals, the targets of
// its var parameters and the frame of the routine it is nested in.
struct Frame {
  RuntimeState* state;
  Value* locals;
  Value** refs;
  Frame* outer;  // the enclosing routine's frame (nested routines), or null
  Value result;  // a function's result (Pascal Result, return values)
};

struct ParamInfo {
  QString name;
  bool byRef = false;
  int slot = -1;  // value parameters: the slot; var parameters: the ref index
  ExprPtr defaultValue;
};

// A procedure or function of a script.
struct Routine {
  QString name;
  SourcePos pos;
  bool isFunction = false;
  int level = 0;  // 0 for routines of the script, 1 for routines nested in those, ...
  std::vector<ParamInfo> params;
  int slotCount = 0;
  int refCount = 0;
  // Slots set when the routine starts (typed locals, constants); the rest start Empty.
  std::vector<std::pair<int, Value>> initialSlots;
  Value initialResult;  // a function's result before it is set (its type's zero)
  StmtPtr body;         // null for a forward declaration never completed
};

// A library function: receives its evaluated arguments (var arguments are written back after the
// call) and returns the result.
using BuiltinFn = Value (*)(CallContext& context, std::span<Value> args);
struct Builtin {
  BuiltinFn fn = nullptr;
  int minArgs = 0;
  int maxArgs = 0;            // -1: any number
  std::uint32_t varArgs = 0;  // bit n: argument n is passed by reference
};

// What a library function or an object member can reach of the running script.
struct CallContext {
  RuntimeState& state;
  SourcePos pos;
};

// Names in the language's case rule: folded to lower case where case does not count.
class NameKey {
public:
  static QString Of(QStringView name, bool ignoreCase) {
    return ignoreCase ? name.toString().toLower() : name.toString();
  }
};

// Slots of a segmented stack whose addresses stay put while frames come and go.
class ValueStack {
public:
  Value* Push(int count);
  void Pop(int count);

private:
  struct Segment {
    std::unique_ptr<Value[]> values;
    int size = 0;
    int used = 0;
  };
  std::vector<Segment> FSegments;
  int FCurrent = -1;
};

struct LoadedScript {
  std::unique_ptr<SyntaxTree> tree;
  std::vector<std::unique_ptr<Routine>> routines;  // every routine, nested ones included
  QHash<QString, Routine*> topRoutines;            // by NameKey
  StmtPtr main;
  int mainSlots = 0;
};

struct RuntimeState {
  RuntimeState(Runtime& owner, ScriptLanguage language);

  Runtime& owner;
  ScriptLanguage language;
  bool ignoreCase;
  RuntimeOptions options;
  const std::atomic<bool>* cancel = nullptr;
  ReportContext* context = nullptr;
  TfrxReport* report = nullptr;

  // Globals: stable addresses, so compiled nodes point at them.
  std::deque<Value> globals;
  QHash<QString, int> globalIndex;  // NameKey -> index in globals
  int GlobalSlot(QStringView name, bool create);

  std::unique_ptr<LoadedScript> script;
  ValueStack stack;
  int depth = 0;
  std::uint64_t steps = 0;
  std::uint64_t nextSiteId = 1;
  Value currentError;  // the error the innermost running except-handler caught (ExceptionMessage)

  // Counts a step (a loop iteration or a call) and stops the run on the cancel flag or the step
  // budget.
  void Step(const Node& at) {
    if (cancel && cancel->load(std::memory_order_relaxed)) [[unlikely]]
      Cancelled(at, false);
    if (options.stepLimit && ++steps > options.stepLimit) [[unlikely]]
      Cancelled(at, true);
  }
  [[noreturn]] void Cancelled(const Node& at, bool budget);
  // Whether the native stack used since the outermost entry into the runtime passed the budget
  // (deep recursion ends with "Stack overflow" long before the thread's stack does).
  bool StackNearlyExhausted() const {
    char probe;
    return stackBase && stackBase - &probe > kStackBudget;
  }
  static constexpr std::ptrdiff_t kStackBudget = std::ptrdiff_t{2} << 20;
  char* stackBase = nullptr;  // set by the outermost entry
  [[noreturn]] void Fail(SourcePos pos, const QString& message) const;
  [[noreturn]] void Fail(const Node& at, const QString& message) const { Fail(at.pos, message); }
  ScriptError ErrorAt(SourcePos pos, const QString& message) const;
  // Checks a text or array length against the memory limit.
  void CheckLength(const Node& at, std::int64_t length, bool text) const;
};

// A raise/throw in a script: carries the raised value until an except handler takes it.
struct ScriptRaise {
  Value value;
  SourcePos pos;
};

}  // namespace zarvel::script

#pragma once

// The node classes of compiled scripts. Each node does one thing with everything it needs fixed
// at compile time (locals, global addresses, routines, library functions); the hot ones have fast
// paths for integers and doubles so loops over numbers do not go through the general operators.

#include "kit/script/runtime/interpreter.h"
#include "kit/script/runtime/operators.h"

#include <QString>

#include <memory>
#include <vector>

namespace zarvel::script {

// --- helpers shared by the nodes

// Converts errors of value operations into script errors at `at`.
[[noreturn]] void RethrowAt(RuntimeState& state, const Node& at);
// Evaluates `expr` and turns errors of value operations inside into errors at its position.
bool Truth(Frame& frame, Expr& expr);
// The value of an object member; raises an error naming the member when there is none.
Value GetMemberOf(RuntimeState& state, const Node& at, const Value& object, const QString& name);
void SetMemberOf(RuntimeState& state, const Node& at, const Value& object, const QString& name,
                 const Value& value);
Value IndexOf(RuntimeState& state, const Node& at, const Value& object,
              std::span<const Value> index);
void SetIndexOf(RuntimeState& state, const Node& at, const Value& object,
                std::span<const Value> index, const Value& value);
Value CallMethodOf(RuntimeState& state, const Node& at, const Value& object, const QString& name,
                   std::span<Value> args);

// --- expressions

struct ConstExpr final : Expr {
  ConstExpr(SourcePos p, Value v) : Expr(p), value(std::move(v)) {}
  Value Eval(Frame&) override { return value; }
  const Value* Constant() const override { return &value; }
  Value value;
};

struct LocalExpr final : LValue {
  LocalExpr(SourcePos p, int s) : LValue(p), slot(s) {}
  Value Eval(Frame& f) override { return f.locals[slot]; }
  void Assign(Frame& f, Value v) override { f.locals[slot] = std::move(v); }
  Value* Address(Frame& f) override { return &f.locals[slot]; }
  int slot;
};

// A local of an enclosing routine, `hops` frames out.
struct OuterLocalExpr final : LValue {
  OuterLocalExpr(SourcePos p, int h, int s, bool r) : LValue(p), hops(h), slot(s), byRef(r) {}
  Value* Where(Frame& f) {
    Frame* at = &f;
    for (int i = 0; i < hops; ++i) at = at->outer;
    return byRef ? at->refs[slot] : &at->locals[slot];
  }
  Value Eval(Frame& f) override { return *Where(f); }
  void Assign(Frame& f, Value v) override { *Where(f) = std::move(v); }
  Value* Address(Frame& f) override { return Where(f); }
  int hops, slot;
  bool byRef;
};

struct RefExpr final : LValue {
  RefExpr(SourcePos p, int i) : LValue(p), index(i) {}
  Value Eval(Frame& f) override { return *f.refs[index]; }
  void Assign(Frame& f, Value v) override { *f.refs[index] = std::move(v); }
  Value* Address(Frame& f) override { return f.refs[index]; }
  int index;
};

struct GlobalExpr final : LValue {
  GlobalExpr(SourcePos p, Value* a) : LValue(p), address(a) {}
  Value Eval(Frame&) override { return *address; }
  void Assign(Frame&, Value v) override { *address = std::move(v); }
  Value* Address(Frame&) override { return address; }
  Value* address;
};

// A function's result (Pascal Result, the function's own name as an assignment target), `hops`
// frames out.
struct ResultExpr final : LValue {
  ResultExpr(SourcePos p, int h) : LValue(p), hops(h) {}
  Frame* Where(Frame& f) {
    Frame* at = &f;
    for (int i = 0; i < hops; ++i) at = at->outer;
    return at;
  }
  Value Eval(Frame& f) override { return Where(f)->result; }
  void Assign(Frame& f, Value v) override { Where(f)->result = std::move(v); }
  Value* Address(Frame& f) override { return &Where(f)->result; }
  int hops;
};

// A name nothing of the script declares: a report or system variable of the context, looked up
// when evaluated.
struct ContextVariableExpr final : Expr {
  ContextVariableExpr(SourcePos p, QString n) : Expr(p), name(std::move(n)) {}
  Value Eval(Frame& f) override;
  QString name;
};

// <DataSet."Field">: the field is found once per context and read by number afterwards.
struct FieldExpr final : Expr {
  FieldExpr(SourcePos p, QString d, QString fl)
      : Expr(p), dataSet(std::move(d)), field(std::move(fl)) {}
  Value Eval(Frame& f) override;
  QString dataSet, field;
  ReportContext* resolvedFor = nullptr;
  int fieldId = -1;
};

struct BinaryExpr final : Expr {
  BinaryExpr(SourcePos p, BinaryOp o, ExprPtr l, ExprPtr r)
      : Expr(p), op(o), left(std::move(l)), right(std::move(r)) {}
  Value Eval(Frame& f) override {
    Value a = left->Eval(f);
    Value b = right->Eval(f);
    if (a.IsInteger() && b.IsInteger()) {
      const std::int64_t x = a.RawInt(), y = b.RawInt();
      std::int64_t r;
      switch (op) {
        case BinaryOp::Add:
          if (!__builtin_add_overflow(x, y, &r)) return Value(r);
          break;
        case BinaryOp::Sub:
          if (!__builtin_sub_overflow(x, y, &r)) return Value(r);
          break;
        case BinaryOp::Mul:
          if (!__builtin_mul_overflow(x, y, &r)) return Value(r);
          break;
        case BinaryOp::Lt: return Value(x < y);
        case BinaryOp::Le: return Value(x <= y);
        case BinaryOp::Gt: return Value(x > y);
        case BinaryOp::Ge: return Value(x >= y);
        case BinaryOp::Eq: return Value(x == y);
        case BinaryOp::Ne: return Value(x != y);
        default: break;
      }
    } else if (a.Type() == ValueType::Double && b.Type() == ValueType::Double) {
      const double x = a.RawDouble(), y = b.RawDouble();
      switch (op) {
        case BinaryOp::Add: return Value(x + y);
        case BinaryOp::Sub: return Value(x - y);
        case BinaryOp::Mul: return Value(x * y);
        default: break;
      }
    }
    return Slow(f, a, b);
  }
  Value Slow(Frame& f, const Value& a, const Value& b);
  BinaryOp op;
  ExprPtr left, right;
};

// The logical operators. Pascal and/or: short-circuit on Booleans, bitwise on integers. C++Script
// && ||: short-circuit, Boolean result. JScript && ||: short-circuit, the deciding operand as the
// result. BasicScript And/Or: both operands always evaluated, logical on Booleans, bitwise on
// integers.
enum class LogicKind : std::uint8_t { Pascal, C, JScript, Basic };
struct LogicExpr final : Expr {
  LogicExpr(SourcePos p, LogicKind k, bool a, ExprPtr l, ExprPtr r)
      : Expr(p), kind(k), isAnd(a), left(std::move(l)), right(std::move(r)) {}
  Value Eval(Frame& f) override;
  LogicKind kind;
  bool isAnd;
  ExprPtr left, right;
};

enum class UnaryOp : std::uint8_t { Negate, Plus, Not, LogicalNot, BitNot, TypeOf };
struct UnaryExpr final : Expr {
  UnaryExpr(SourcePos p, UnaryOp o, ExprPtr e) : Expr(p), op(o), operand(std::move(e)) {}
  Value Eval(Frame& f) override;
  UnaryOp op;
  ExprPtr operand;
};

// ++/-- before or after an lvalue, and compound assignments (+= ...) used as expressions.
struct UpdateExpr final : Expr {
  UpdateExpr(SourcePos p, LValue* t, ExprPtr own, BinaryOp o, ExprPtr v, bool post)
      : Expr(p), target(t), owned(std::move(own)), op(o), value(std::move(v)), postfix(post) {}
  Value Eval(Frame& f) override;
  LValue* target;
  ExprPtr owned;  // owns target
  BinaryOp op;
  ExprPtr value;
  bool postfix;
};

// Plain assignment used as an expression (C++Script, JScript): the assigned value.
struct AssignExpr final : Expr {
  AssignExpr(SourcePos p, ExprPtr t, ExprPtr v)
      : Expr(p), owned(std::move(t)), value(std::move(v)) {
    target = static_cast<LValue*>(owned.get());
  }
  Value Eval(Frame& f) override {
    Value v = value->Eval(f);
    target->Assign(f, v);
    return v;
  }
  ExprPtr owned;
  LValue* target;
  ExprPtr value;
};

struct ConditionalExpr final : Expr {
  ConditionalExpr(SourcePos p, ExprPtr c, ExprPtr a, ExprPtr b)
      : Expr(p), condition(std::move(c)), then(std::move(a)), otherwise(std::move(b)) {}
  Value Eval(Frame& f) override {
    return Truth(f, *condition) ? then->Eval(f) : otherwise->Eval(f);
  }
  ExprPtr condition, then, otherwise;
};

// An argument of a call: its expression, and the lvalue when it is passed by reference.
struct Argument {
  ExprPtr expr;
  LValue* lvalue = nullptr;  // points into expr when the parameter is by reference
};

struct CallRoutineExpr final : Expr {
  CallRoutineExpr(SourcePos p, Routine* r, int h) : Expr(p), routine(r), hops(h) {}
  Value Eval(Frame& f) override;
  Routine* routine;
  int hops;  // frames out from the caller to the callee's enclosing frame; -1: none (top level)
  std::vector<Argument> args;
};

struct CallBuiltinExpr final : Expr {
  CallBuiltinExpr(SourcePos p, const Builtin* b, QString n)
      : Expr(p), builtin(b), name(std::move(n)) {}
  Value Eval(Frame& f) override;
  const Builtin* builtin;
  QString name;
  std::vector<Argument> args;
};

struct MemberExpr final : LValue {
  MemberExpr(SourcePos p, ExprPtr o, QString n)
      : LValue(p), object(std::move(o)), name(std::move(n)) {}
  Value Eval(Frame& f) override { return GetMemberOf(*f.state, *this, object->Eval(f), name); }
  void Assign(Frame& f, Value v) override {
    SetMemberOf(*f.state, *this, object->Eval(f), name, v);
  }
  ExprPtr object;
  QString name;
};

struct MethodCallExpr final : Expr {
  MethodCallExpr(SourcePos p, ExprPtr o, QString n)
      : Expr(p), object(std::move(o)), name(std::move(n)) {}
  Value Eval(Frame& f) override;
  ExprPtr object;
  QString name;
  std::vector<ExprPtr> args;
};

struct IndexExpr final : LValue {
  IndexExpr(SourcePos p, ExprPtr o) : LValue(p), object(std::move(o)) {}
  Value Eval(Frame& f) override;
  void Assign(Frame& f, Value v) override;
  ExprPtr object;
  std::vector<ExprPtr> indices;
};

// [a, b, lo..hi]: an array of the elements, ranges spelled out.
struct ArrayExpr final : Expr {
  using Expr::Expr;
  Value Eval(Frame& f) override;
  std::vector<ExprPtr> elements;
  std::vector<bool> isRange;  // element i and i+1 form a range when isRange[i]
};

// x in [a, lo..hi]: membership without building the set.
struct InSetExpr final : Expr {
  InSetExpr(SourcePos p, ExprPtr e) : Expr(p), element(std::move(e)) {}
  Value Eval(Frame& f) override;
  ExprPtr element;
  std::vector<std::pair<ExprPtr, ExprPtr>> items;  // (value, null) or (lo, hi)
};

struct AggregateExpr final : Expr {
  AggregateExpr(SourcePos p, std::unique_ptr<AggregateSite> s) : Expr(p), site(std::move(s)) {}
  Value Eval(Frame& f) override;
  std::unique_ptr<AggregateSite> site;
  ExprPtr argument;       // the aggregated expression, or null
  int argumentSlots = 0;  // the locals of the argument's own frame
};

// Sender is TfrxMemoView / Sender as TfrxMemoView.
struct ClassTestExpr final : Expr {
  ClassTestExpr(SourcePos p, ExprPtr o, QString c, bool cast)
      : Expr(p), object(std::move(o)), className(std::move(c)), isCast(cast) {}
  Value Eval(Frame& f) override;
  ExprPtr object;
  QString className;
  bool isCast;
};

// Inside with-statements: a name that may be a member of one of the with-objects (kept in the
// frame's locals), innermost first, else what it means outside.
struct WithNameExpr final : LValue {
  WithNameExpr(SourcePos p, QString n, std::vector<int> s, ExprPtr fb)
      : LValue(p), name(std::move(n)), locals(std::move(s)), fallback(std::move(fb)) {}
  Value Eval(Frame& f) override;
  void Assign(Frame& f, Value v) override;
  QString name;
  std::vector<int> locals;  // innermost last
  ExprPtr fallback;         // may be null: then the name is undeclared outside
};

// Calls an expression that is a with-member method: Font.Add(...) inside "with".
struct WithCallExpr final : Expr {
  WithCallExpr(SourcePos p, QString n, std::vector<int> s, ExprPtr fb)
      : Expr(p), name(std::move(n)), locals(std::move(s)), fallback(std::move(fb)) {}
  Value Eval(Frame& f) override;
  QString name;
  std::vector<int> locals;
  std::vector<ExprPtr> args;
  ExprPtr fallback;  // the call as it reads outside the with-objects, or null
};

// --- statements

struct ExprStmt final : Stmt {
  ExprStmt(SourcePos p, ExprPtr e) : Stmt(p), expr(std::move(e)) {}
  Flow Exec(Frame& f) override {
    expr->Eval(f);
    return Flow::Normal;
  }
  ExprPtr expr;
};

struct AssignStmt final : Stmt {
  AssignStmt(SourcePos p, ExprPtr t, ExprPtr v)
      : Stmt(p), owned(std::move(t)), value(std::move(v)) {
    target = static_cast<LValue*>(owned.get());
  }
  Flow Exec(Frame& f) override {
    target->Assign(f, value->Eval(f));
    return Flow::Normal;
  }
  ExprPtr owned;
  LValue* target;
  ExprPtr value;
};

// local := expression, the commonest statement of loops.
struct LocalAssignStmt final : Stmt {
  LocalAssignStmt(SourcePos p, int s, ExprPtr v) : Stmt(p), slot(s), value(std::move(v)) {}
  Flow Exec(Frame& f) override {
    f.locals[slot] = value->Eval(f);
    return Flow::Normal;
  }
  int slot;
  ExprPtr value;
};

// local := local <op> value where value has no side effects: the local is updated in place, so
// counting needs no copies and a text grows by appending instead of being copied each time.
struct LocalUpdateStmt final : Stmt {
  LocalUpdateStmt(SourcePos p, int s, BinaryOp o, ExprPtr v)
      : Stmt(p), slot(s), op(o), value(std::move(v)) {}
  Flow Exec(Frame& f) override {
    Value operand = value->Eval(f);
    Value& target = f.locals[slot];
    if (target.IsInteger() && operand.IsInteger()) {
      std::int64_t r;
      if (op == BinaryOp::Add && !__builtin_add_overflow(target.RawInt(), operand.RawInt(), &r)) {
        target = Value(r);
        return Flow::Normal;
      }
      if (op == BinaryOp::Sub && !__builtin_sub_overflow(target.RawInt(), operand.RawInt(), &r)) {
        target = Value(r);
        return Flow::Normal;
      }
    }
    if (target.IsText() && (op == BinaryOp::Concat || (op == BinaryOp::Add && operand.IsText()))) {
      target.MutableText() += operand.IsText() ? operand.RawText() : operand.ToText();
      if (target.RawText().size() > 4096)
        f.state->CheckLength(*this, target.RawText().size(), true);
      return Flow::Normal;
    }
    Slow(f, target, operand);
    return Flow::Normal;
  }
  void Slow(Frame& f, Value& target, const Value& operand);
  int slot;
  BinaryOp op;
  ExprPtr value;
};

struct BlockStmt final : Stmt {
  using Stmt::Stmt;
  Flow Exec(Frame& f) override {
    for (const StmtPtr& s : body) {
      const Flow flow = s->Exec(f);
      if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
  }
  std::vector<StmtPtr> body;
};

struct IfStmt final : Stmt {
  IfStmt(SourcePos p, ExprPtr c, StmtPtr t, StmtPtr e)
      : Stmt(p), condition(std::move(c)), then(std::move(t)), otherwise(std::move(e)) {}
  Flow Exec(Frame& f) override {
    if (Truth(f, *condition)) return then->Exec(f);
    return otherwise ? otherwise->Exec(f) : Flow::Normal;
  }
  ExprPtr condition;
  StmtPtr then, otherwise;
};

// while/until (tested first), do-while/repeat (tested after), and the endless Loop.
struct LoopStmt final : Stmt {
  enum class Test : std::uint8_t { WhileFirst, UntilFirst, WhileAfter, UntilAfter, Never };
  LoopStmt(SourcePos p, Test t, ExprPtr c, StmtPtr b)
      : Stmt(p), test(t), condition(std::move(c)), body(std::move(b)) {}
  Flow Exec(Frame& f) override;
  Test test;
  ExprPtr condition;
  StmtPtr body;
};

// for counter := start to/downto end [step s]: the end is evaluated once.
struct ForToStmt final : Stmt {
  ForToStmt(SourcePos p, ExprPtr c, ExprPtr s, ExprPtr e, ExprPtr st, StmtPtr b, bool down)
      : Stmt(p),
        counterOwned(std::move(c)),
        start(std::move(s)),
        end(std::move(e)),
        step(std::move(st)),
        body(std::move(b)),
        downto(down) {
    counter = static_cast<LValue*>(counterOwned.get());
  }
  Flow Exec(Frame& f) override;
  ExprPtr counterOwned;
  LValue* counter;
  ExprPtr start, end, step;
  StmtPtr body;
  bool downto;
};

struct ForCStmt final : Stmt {
  ForCStmt(SourcePos p, StmtPtr i, ExprPtr c, StmtPtr s, StmtPtr b)
      : Stmt(p),
        init(std::move(i)),
        condition(std::move(c)),
        step(std::move(s)),
        body(std::move(b)) {}
  Flow Exec(Frame& f) override;
  StmtPtr init;
  ExprPtr condition;  // may be null: always true
  StmtPtr step;
  StmtPtr body;
};

// for (x in collection): arrays give their elements (JScript gives indices), text lists their
// lines.
struct ForInStmt final : Stmt {
  ForInStmt(SourcePos p, ExprPtr v, ExprPtr c, StmtPtr b, bool idx)
      : Stmt(p),
        variableOwned(std::move(v)),
        collection(std::move(c)),
        body(std::move(b)),
        indices(idx) {
    variable = static_cast<LValue*>(variableOwned.get());
  }
  Flow Exec(Frame& f) override;
  ExprPtr variableOwned;
  LValue* variable;
  ExprPtr collection;
  StmtPtr body;
  bool indices;
};

struct CaseLabel {
  ExprPtr value;                    // the label, or the low end of a range
  ExprPtr high;                     // the high end of a range, or null
  BinaryOp compare = BinaryOp::Eq;  // BasicScript "Case Is > 5"
};
struct CaseBranch {
  std::vector<CaseLabel> labels;  // none: the else branch
  bool isElse = false;
  StmtPtr body;
};
struct CaseStmt final : Stmt {
  CaseStmt(SourcePos p, ExprPtr s, bool ft) : Stmt(p), selector(std::move(s)), fallsThrough(ft) {}
  Flow Exec(Frame& f) override;
  ExprPtr selector;
  bool fallsThrough;  // C-style switch: runs on from the matching branch until break
  std::vector<CaseBranch> branches;
};

struct TryStmt final : Stmt {
  using Stmt::Stmt;
  Flow Exec(Frame& f) override;
  StmtPtr body;
  StmtPtr handler;                // the except/catch block, or null
  LValue* errorTarget = nullptr;  // where the caught error goes (catch (e)), or null
  ExprPtr errorTargetOwned;
  StmtPtr finally;          // or null
  int savedErrorSlot = -1;  // slot keeping the caught error for re-raising
};

struct RaiseStmt final : Stmt {
  RaiseStmt(SourcePos p, ExprPtr v, int s) : Stmt(p), value(std::move(v)), savedErrorSlot(s) {}
  Flow Exec(Frame& f) override;
  ExprPtr value;  // null: re-raise the error being handled
  int savedErrorSlot;
};

struct JumpStmt final : Stmt {
  JumpStmt(SourcePos p, Flow fl, ExprPtr r) : Stmt(p), flow(fl), result(std::move(r)) {}
  Flow Exec(Frame& f) override {
    if (result) f.result = result->Eval(f);
    return flow;
  }
  Flow flow;
  ExprPtr result;
};

struct WithStmt final : Stmt {
  using Stmt::Stmt;
  Flow Exec(Frame& f) override;
  std::vector<std::pair<int, ExprPtr>> objects;  // slot, object expression
  StmtPtr body;
};

struct EmptyStmt final : Stmt {
  using Stmt::Stmt;
  Flow Exec(Frame&) override { return Flow::Normal; }
};

}  // namespace zarvel::script

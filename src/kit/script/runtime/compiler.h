#pragma once

// Turns syntax trees into the nodes of nodes.h, resolving every name once.

#include "kit/script/runtime/interpreter.h"
#include "kit/script/runtime/nodes.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zarvel::script {

// A compiled expression: its root and the locals its frame needs.
struct CompiledUnit : CompiledExpression {
  QString text;
  ExprPtr root;
  int slotCount = 0;
  std::unique_ptr<SyntaxTree> tree;  // kept for the texts the nodes were made from
  const QString& Text() const override { return text; }
};

class Compiler {
public:
  // `mapPos` shifts positions of the parsed text into the text the user wrote (expressions are
  // parsed wrapped in a function).
  Compiler(RuntimeState& state, ScriptLanguage language,
           std::function<SourcePos(SourcePos)> mapPos);
  ~Compiler();

  // Compiles a whole program (Program node) into `script`. Throws ScriptError.
  void CompileProgram(const SyntaxNode& program, LoadedScript& script);
  // Compiles one expression for a frame of its own. Throws ScriptError.
  ExprPtr CompileStandalone(const SyntaxNode& expression, int& slotCount);

  struct RoutineContext;

private:
  [[noreturn]] void Fail(const SyntaxNode& at, const QString& message) const;
  SourcePos Pos(const SyntaxNode& node) const { return FMapPos(node.Pos()); }
  QString Key(QStringView name) const { return NameKey::Of(name, FIgnoreCase); }
  bool Same(QStringView a, QStringView b) const {
    return a.compare(b, FIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
  }

  // declarations
  Routine* DeclareRoutine(const SyntaxNode& node, QHash<QString, Routine*>& table, int level);
  void CompileRoutine(const SyntaxNode& node, Routine& routine);
  void DeclareRoutinesIn(const SyntaxNode& block, QHash<QString, Routine*>& table, int level);
  int NewSlot();
  void DeclareLocal(const QString& name, int slot, bool byRef);
  StmtPtr CompileVarDecl(const SyntaxNode& node, bool global);
  Value InitialValueOf(const SyntaxNode* typeRef);

  // statements
  StmtPtr CompileStatement(const SyntaxNode& node);
  StmtPtr CompileBlock(const SyntaxNode& node, bool newScope = true);
  StmtPtr CompileAssign(const SyntaxNode& node);
  StmtPtr CompileFor(const SyntaxNode& node);
  StmtPtr CompileCase(const SyntaxNode& node);
  StmtPtr CompileTry(const SyntaxNode& node);
  StmtPtr CompileWith(const SyntaxNode& node);

  // expressions
  ExprPtr CompileExpr(const SyntaxNode& node);
  ExprPtr CompileIdent(const SyntaxNode& node, bool assignTarget);
  ExprPtr ResolveName(const SyntaxNode& node, QStringView name, bool assignTarget);
  ExprPtr CompileBinary(const SyntaxNode& node);
  ExprPtr CompileUnary(const SyntaxNode& node);
  ExprPtr CompileCall(const SyntaxNode& node);
  ExprPtr CompileDirectCall(const SyntaxNode& node, SourcePos pos);
  ExprPtr CompileNew(const SyntaxNode& node);
  ExprPtr CompileAggregate(const SyntaxNode& node, const QString& function);
  ExprPtr CompileTarget(const SyntaxNode& node);
  LValue* AsLValue(Expr* expr) const;
  void CompileArguments(const SyntaxNode& call, std::vector<Argument>& args,
                        const std::vector<ParamInfo>* params, std::uint32_t varMask);
  ExprPtr Fold(ExprPtr expr);
  Routine* FindRoutine(QStringView name, int& hops) const;
  bool IsBandName(const SyntaxNode& node) const;
  bool IsClassName(QStringView name) const;

  RuntimeState& FState;
  ScriptLanguage FLanguage;
  bool FIgnoreCase;
  std::function<SourcePos(SourcePos)> FMapPos;
  LoadedScript* FScript = nullptr;
  std::vector<std::unique_ptr<RoutineContext>> FContexts;
};

}  // namespace zarvel::script

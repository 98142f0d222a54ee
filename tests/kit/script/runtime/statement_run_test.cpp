// Scripts with routines, var parameters, recursion, loops with break/continue, case/switch and
// try/except/finally, written once per language, must all compute the same text. Errors name the
// language, line and column; scripts that never end stop at the cancel flag and the step budget;
// runaway recursion and memory end with an error.

#include "runtime_test_util.h"

#include <QThread>

#include <atomic>
#include <thread>

namespace zarvel::script::testing {
namespace {

// Fact returns through Result and Name through its own name, so both ways of giving a function
// result are covered. Log is set in the finally part and extended in the except part, so
// "fin:boom" comes out only if finally runs before the outer handler.
const char* const kPascal = R"(var Log: String;

function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;

procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

function Name(n: Integer): String;
begin
  case n of
    1: Name := 'one';
    2, 3: Name := 'few';
    4..9: Name := 'some';
  else
    Name := 'many';
  end;
end;

function Run: String;
var x, y, i, sum: Integer;
begin
  x := 1; y := 2;
  Swap(x, y);
  sum := 0;
  for i := 1 to 100 do
  begin
    if i mod 2 = 0 then Continue;
    if i > 7 then Break;
    sum := sum + i;
  end;
  i := 0;
  while True do
  begin
    Inc(i);
    if i >= 3 then Break;
  end;
  repeat i := i + 10 until i > 30;
  try
    try
      raise Exception.Create('boom');
    finally
      Log := 'fin';
    end;
  except
    Log := Log + ':' + ExceptionMessage;
  end;
  Result := IntToStr(Fact(10)) + '|' + IntToStr(x) + IntToStr(y) + '|' + IntToStr(sum) + '|' +
            Name(2) + Name(5) + Name(12) + '|' + IntToStr(i) + '|' + Log;
end;

begin
  Log := '';
end.
)";

// Swap takes its parameters by reference, and without that x and y would stay 1 and 2. Each switch
// branch needs its break or it would run on into the next. The closing loop tests i <= 30, the
// reverse of Pascal's until i > 30, so both stop at 33. Run declares i a second time after the for
// loop, which relies on the loop's own i ending with the loop.
const char* const kCpp = R"(string Log;

int Fact(int n) {
  if (n <= 1) return 1;
  return n * Fact(n - 1);
}

void Swap(int &a, int &b) {
  int t = a; a = b; b = t;
}

string Name(int n) {
  string r = "";
  switch (n) {
    case 1: r = "one"; break;
    case 2: case 3: r = "few"; break;
    case 4: case 5: r = "some"; break;
    default: r = "many";
  }
  return r;
}

string Run() {
  int x = 1, y = 2;
  Swap(x, y);
  int sum = 0;
  for (int i = 1; i <= 100; i++) {
    if (i % 2 == 0) continue;
    if (i > 7) break;
    sum += i;
  }
  int i = 0;
  while (true) {
    i++;
    if (i >= 3) break;
  }
  do { i = i + 10; } while (i <= 30);
  try {
    try {
      throw "boom";
    } finally {
      Log = "fin";
    }
  } catch (e) {
    Log = Log + ":" + e.Message;
  }
  return IntToStr(Fact(10)) + "|" + IntToStr(x) + IntToStr(y) + "|" + IntToStr(sum) + "|" +
         Name(2) + Name(5) + Name(12) + "|" + IntToStr(i) + "|" + Log;
}

{ Log = ""; }
)";

// Return leaves Fact at once; without that, the line after End If would recurse for n <= 1 as
// well. Select Case needs no break, and Exit For and Exit Do each name the loop they leave. The &
// operator joins numbers as text, so x & y gives "21" and not a sum.
const char* const kBasic = R"(Dim Log

Function Fact(n)
  If n <= 1 Then
    Return 1
  End If
  Fact = n * Fact(n - 1)
End Function

Sub Swap(ByRef a, ByRef b)
  Dim t
  t = a : a = b : b = t
End Sub

Function Name(n)
  Select Case n
    Case 1
      Name = "one"
    Case 2, 3
      Name = "few"
    Case 4 To 9
      Name = "some"
    Case Else
      Name = "many"
  End Select
End Function

Function Run
  Dim x, y, i, sum
  x = 1 : y = 2
  Swap x, y
  sum = 0
  For i = 1 To 100
    If i Mod 2 = 0 Then Continue For
    If i > 7 Then Exit For
    sum = sum + i
  Next
  i = 0
  Do While True
    i = i + 1
    If i >= 3 Then Exit Do
  Loop
  Do
    i = i + 10
  Loop Until i > 30
  Try
    Try
      Throw "boom"
    Finally
      Log = "fin"
    End Try
  Catch e
    Log = Log & ":" & e.Message
  End Try
  Return CStr(Fact(10)) & "|" & x & y & "|" & sum & "|" & Name(2) & Name(5) & Name(12) & "|" & i & "|" & Log
End Function

Log = ""
)";

// There is no Swap routine here; Run exchanges two array elements instead to reach the same "21".
// In the returned text + works from the left, and once Fact(10) + "|" has made a text, pair[0] and
// pair[1] are appended as digits and not added to 3. The second loop reuses the i declared in the
// for loop.
const char* const kJScript = R"(var Log = "";

function Fact(n) {
  if (n <= 1) return 1;
  return n * Fact(n - 1);
}

function Name(n) {
  var r;
  switch (n) {
    case 1: r = "one"; break;
    case 2: case 3: r = "few"; break;
    case 4: case 5: r = "some"; break;
    default: r = "many";
  }
  return r;
}

function Run() {
  var pair = [1, 2];
  var t = pair[0]; pair[0] = pair[1]; pair[1] = t;
  var sum = 0;
  for (var i = 1; i <= 100; i++) {
    if (i % 2 == 0) continue;
    if (i > 7) break;
    sum += i;
  }
  i = 0;
  while (true) {
    i++;
    if (i >= 3) break;
  }
  do { i = i + 10; } while (i <= 30);
  try {
    try {
      throw "boom";
    } finally {
      Log = "fin";
    }
  } catch (e) {
    Log = Log + ":" + e.Message;
  }
  return Fact(10) + "|" + pair[0] + pair[1] + "|" + sum + "|" + Name(2) + Name(5) + Name(12) + "|" + i + "|" + Log;
}
)";

TEST(ScriptRunTest, TheSameProgramInEveryLanguage) {
  // Must stay in the order of AllLanguages, because one index picks both the program and the
  // language that reads it.
  const char* const programs[] = {kPascal, kCpp, kBasic, kJScript};
  for (int i = 0; i < 4; ++i) {
    Runtime runtime(AllLanguages[i]);
    try {
      runtime.Load(QString::fromUtf8(programs[i]));
      runtime.RunMain();
      // RunMain comes first, since the main block gives Log its start value. The parts are 10! =
      // 3628800, the swapped 1 and 2, the odd numbers 1 + 3 + 5 + 7 = 16, the names for 2, 5 and
      // 12, then i going 3, 13, 23, 33, and last the order of finally and the handler.
      EXPECT_EQ(runtime.Call(u"Run").ToText(),
                QStringLiteral("3628800|21|16|fewsomemany|33|fin:boom"))
          << AllLanguages[i];
    } catch (const ScriptError& e) {
      ADD_FAILURE() << AllLanguages[i] << ": " << e.what();
    }
  }
}

// Event handlers are called by name with arguments; the main block's globals stay in scope.
TEST(ScriptRunTest, CallsRoutinesByNameWithArguments) {
  Runtime runtime(ScriptLanguage::Pascal);
  runtime.Load(
      QStringLiteral("var Calls: Integer;\n"
                     "procedure Handler(Sender: TfrxComponent; n: Integer);\n"
                     "begin Calls := Calls + n; end;\n"
                     "begin Calls := 100; end."));
  runtime.RunMain();
  // Asked in lower case although the script declares Handler: Pascal names ignore letter case.
  EXPECT_TRUE(runtime.HasRoutine(u"handler"));
  const Value args[] = {Value::Null(), Value(std::int64_t{5})};
  runtime.Call(u"Handler", args);
  runtime.Call(u"Handler", args);
  // The main block sets Calls to 100 and each call adds 5, giving 110. A runtime that ran the main
  // block again before each call would end at 105.
  EXPECT_EQ(runtime.Global(u"Calls").ToInt64(), 110);
  EXPECT_EQ(runtime.Evaluate(u"Calls + 1").ToInt64(), 111);
  // Calling an unknown routine is an error and not a silent no-op, so a caller that is unsure can
  // ask HasRoutine first.
  EXPECT_THROW(runtime.Call(u"Missing"), ScriptError);
}

// A handler answering through var parameters: CallWithVars hands back what it assigned there,
// Call keeps the caller's values; by-value parameters stay the caller's in both.
TEST(ScriptRunTest, VarParametersComeBackFromCallWithVars) {
  Runtime runtime(ScriptLanguage::Pascal);
  runtime.Load(
      QStringLiteral("procedure GetValue(const VarName: String; var Value: Variant; n: Integer);\n"
                     "begin Value := VarName + IntToStr(n); n := 0; end;\n"
                     "begin end."));
  runtime.RunMain();
  // The vector is both input and output and holds one value per parameter, in order. The handler
  // sets Value to 'Field' + '7', which comes back in args[1]. It also sets n to 0, but n is passed
  // by value, so args[2] must still be 7.
  std::vector<Value> args = {Value(QStringLiteral("Field")), Value::Null(), Value(std::int64_t{7})};
  runtime.CallWithVars(u"GetValue", args);
  EXPECT_EQ(args[1].ToText(), QStringLiteral("Field7"));
  EXPECT_EQ(args[2].ToInt64(), 7);
  EXPECT_EQ(args[0].ToText(), QStringLiteral("Field"));

  const std::vector<Value> kept = {Value(QStringLiteral("Field")), Value::Null(),
                                   Value(std::int64_t{7})};
  // The same handler assigns its var parameter again, yet the null must remain, because Call does
  // not write to the caller's values.
  runtime.Call(u"GetValue", kept);
  EXPECT_TRUE(kept[1].IsNull());
}

// Line and column count from 1. An empty message means that only the position is checked and the
// wording is left open.
struct ErrorCase {
  ScriptLanguage language;
  const char* script;
  int line;
  int column;
  const char* message;
};

// Errors carry the language, line and column of where they happen.
TEST(ScriptRunTest, ErrorsSayWhere) {
  // The column is that of the token at fault: div in "x := 10 div x" at 11, the bracket of a[5] at
  // 4, the * in s * 2 at 7 and the dot of o.Name at 10. For "x := ;" it is 8, the semicolon found
  // where a value should be.
  const ErrorCase cases[] = {
      {ScriptLanguage::Pascal, "var x: Integer;\nbegin\n  x := 0;\n  x := 10 div x;\nend.", 4, 11,
       "Division by zero"},
      {ScriptLanguage::Pascal, "begin\n  Foo(1);\nend.", 2, 3, "Undeclared identifier: 'Foo'"},
      {ScriptLanguage::Pascal, "begin\n  x := ;\nend.", 2, 8, ""},
      {ScriptLanguage::Cpp, "{\n  int a[3];\n  a[5] = 1;\n}", 3, 4, "Index out of bounds: 5"},
      {ScriptLanguage::Basic, "Dim s\ns = \"a\"\ns = s * 2", 3, 7,
       "Could not convert variant of type (String) into type (Double)"},
      {ScriptLanguage::JScript, "var o = null;\nvar y = o.Name;", 2, 10,
       "Object reference is nil (reading 'Name')"},
      {ScriptLanguage::JScript, "throw 'stop here';", 1, 1, "stop here"},
  };
  for (const ErrorCase& c : cases) {
    Runtime runtime(c.language);
    try {
      // Load and RunMain share one try block, so a case passes whether its error is found while
      // loading or while running.
      runtime.Load(QString::fromUtf8(c.script));
      runtime.RunMain();
      ADD_FAILURE() << c.language << ": no error for " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Language(), c.language);
      EXPECT_EQ(e.Line(), c.line) << c.language << ": " << e.what();
      EXPECT_EQ(e.Column(), c.column) << c.language << ": " << e.what();
      if (*c.message) {
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.message)) << c.language;
      }
      // Message() is the text with "line:column: " in front, while Text() is the bare wording
      // compared above.
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("%1:%2: ").arg(c.line).arg(c.column)));
    }
  }
}

// A script that never ends stops when the flag is set from another thread (the preview's stop
// button), and at the step budget (a time limit's stand-in for the fuzz target).
TEST(ScriptRunTest, EndlessLoopsStop) {
  for (ScriptLanguage language : AllLanguages) {
    Runtime runtime(language);
    std::atomic<bool> cancel{false};
    runtime.SetCancelFlag(&cancel);
    // The loop bodies are empty, so the stop must be noticed by the loop itself and not by some
    // statement inside it.
    const QString endless = language == ScriptLanguage::Pascal
                                ? QStringLiteral("begin while True do ; end.")
                            : language == ScriptLanguage::Basic ? QStringLiteral("Do\nLoop")
                            : language == ScriptLanguage::Cpp   ? QStringLiteral("{ for (;;) {} }")
                                                                : QStringLiteral("for (;;) {}");
    runtime.Load(endless);
    // The script is already loaded, and the short sleep gives the loop time to be running when the
    // flag changes. The lambda holds cancel by reference, so the thread has to be joined before
    // this round's flag goes away.
    std::thread stopper([&] {
      QThread::msleep(50);
      cancel = true;
    });
    // EXPECT_THROW also catches a wrong exception, or none, and carries on, so join() is always
    // reached. Destroying a thread that is still joinable would end the whole test program.
    EXPECT_THROW(runtime.RunMain(), ScriptCancelled) << language;
    stopper.join();
  }
  Runtime budgeted(ScriptLanguage::Pascal);
  RuntimeOptions options;
  // No flag is set for this runtime, so only the budget can end the loop. Running out of steps
  // raises the same ScriptCancelled as the flag does.
  options.stepLimit = 10000;
  budgeted.SetOptions(options);
  budgeted.Load(QStringLiteral("procedure P; begin P; end; begin repeat until False; end."));
  EXPECT_THROW(budgeted.RunMain(), ScriptCancelled);
}

// Runaway recursion is "Stack overflow" and runaway memory an error, never a crash; the runtime
// stays usable afterwards.
TEST(ScriptRunTest, RunawayRecursionAndMemoryEndWithAnError) {
  for (ScriptLanguage language : AllLanguages) {
    Runtime runtime(language);
    // The + 1 after the recursive call keeps it from being the last thing F does, so each level
    // has to be remembered until the stack limit is met.
    const QString script =
        language == ScriptLanguage::Pascal
            ? QStringLiteral(
                  "function F(n: Integer): Integer; begin Result := F(n + 1) + 1; end;\nbegin end.")
        : language == ScriptLanguage::Basic
            ? QStringLiteral("Function F(n)\n  F = F(n + 1) + 1\nEnd Function")
        : language == ScriptLanguage::Cpp
            ? QStringLiteral("int F(int n) { return F(n + 1) + 1; }\n{}")
            : QStringLiteral("function F(n) { return F(n + 1) + 1; }");
    runtime.Load(script);
    runtime.RunMain();
    try {
      runtime.Call(u"F", std::vector<Value>{Value(std::int64_t{0})});
      ADD_FAILURE() << language << ": no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Text(), QStringLiteral("Stack overflow")) << language;
    }
    // Runs on the runtime that has just overflowed: the failed call must have been unwound
    // completely for this to give 2.
    EXPECT_EQ(runtime.Evaluate(u"1 + 1").ToInt64(), 2);
  }
  Runtime runtime(ScriptLanguage::Pascal);
  runtime.Load(
      QStringLiteral("var s: String;\nbegin\n  s := 'x';\n  while True do s := s + s;\nend."));
  try {
    runtime.RunMain();
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Out of memory"))) << e.what();
    EXPECT_EQ(e.Line(), 4);
  }
  Runtime arrays(ScriptLanguage::JScript);
  // A single assignment asks for an array of over two billion elements. The limit must therefore
  // hold for growth in one step as well as for the gradual growth above.
  arrays.Load(QStringLiteral("var a = [];\na[2000000000] = 1;"));
  EXPECT_THROW(arrays.RunMain(), ScriptError);
}

}  // namespace
}  // namespace zarvel::script::testing

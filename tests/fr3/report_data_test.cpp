/*
 * Checks the flat variable list and the style lookup. A variable whose name starts with a blank
 * opens a category, which holds the entries after it up to the next such name.
 */
#include "fr3/report_data.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Names are kept with their leading blank, so categories stay visible in the compared lists.
QStringList Names(const TfrxVariables& variables) {
  QStringList names;
  for (const auto& v : variables) names.append(v->Name());
  return names;
}

// The variable list rule: new variables go to the end of their category, existing ones only change value.
TEST(ReportVariables, AddVariableFollowsTheListRule) {
  TfrxVariables variables;
  variables.Add().SetName("Loose");
  variables.Add().SetName(" Mail");
  variables.Add().SetName("KorvaneMailTo");
  variables.Add().SetName(" Other");
  variables.Add().SetName("X");

  // Mail covers indexes 1 and 2, so the new variable goes in at 3 and Other moves down.
  variables.AddVariable("Mail", "KorvaneMailBody", "'body'");
  EXPECT_EQ(Names(variables), QStringList({"Loose", " Mail", "KorvaneMailTo", "KorvaneMailBody", " Other", "X"}));

  // The name is matched across the whole list ignoring case, so the variable keeps its place and
  // spelling although another category is passed.
  variables.AddVariable("Other", "korvanemailto", 5);
  EXPECT_EQ(Names(variables), QStringList({"Loose", " Mail", "KorvaneMailTo", "KorvaneMailBody", " Other", "X"}));
  EXPECT_EQ(variables[2].Value(), QVariant(5));

  variables.AddVariable("Other", "Y", 1);
  EXPECT_EQ(Names(variables).last(), "Y");

  // An unknown category is appended with its blank at index 7, followed by the variable.
  variables.AddVariable("Korvane", "KorvaneCountry", 3);
  EXPECT_EQ(Names(variables).mid(7), QStringList({" Korvane", "KorvaneCountry"}));
  EXPECT_EQ(variables.IndexOf(" korvane"), 7);

  EXPECT_EQ(variables.Categories(), QStringList({"Mail", "Other", "Korvane"}));
  EXPECT_EQ(variables.VariablesOf("mail"), QStringList({"KorvaneMailTo", "KorvaneMailBody"}));
  // An empty category name selects the variables that come before the first category.
  EXPECT_EQ(variables.VariablesOf(QString()), QStringList({"Loose"}));
}

// Styles are found by name ignoring case.
TEST(ReportData, StylesFoundIgnoringCase) {
  TfrxStyleItems styles;
  styles.Add().SetName("Title");
  EXPECT_EQ(styles.Find("title"), &styles[0]);
  EXPECT_EQ(styles.Find("Body"), nullptr);
}

}  // namespace
}  // namespace zarvel

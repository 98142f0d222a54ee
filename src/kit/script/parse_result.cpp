/*
 * Joins a syntax error's position and message into text like "3:7: Nesting too deep".
 */
#include "kit/script/parse_result.h"

#include <QStringBuilder>

namespace zarvel::script {

QString SyntaxError::Description() const {
  return QString::number(pos.line) % u':' % QString::number(pos.column) % u": " % message;
}

}  // namespace zarvel::script

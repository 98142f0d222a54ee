#pragma once

// The function library of report scripts and the display formats of text objects, in one include.
#include "kit/script/library/date_functions.h"
#include "kit/script/library/display_format.h"
#include "kit/script/library/format_date_time.h"
#include "kit/script/library/format_float.h"
#include "kit/script/library/format_settings.h"
#include "kit/script/library/format_text.h"
#include "kit/script/library/library_error.h"
#include "kit/script/library/math_functions.h"
#include "kit/script/library/number_text.h"
#include "kit/script/library/text_functions.h"

/*
 * Declares the enumerations, set types and colour constants that the stored classes use for their
 * properties. Each ZARVEL_FRX_ENUM line gives a type and then its identifiers, whose order is
 * their ordinal order, so inserting one in the middle shifts all that follow, and renaming one
 * changes the text written to templates. The element enumerations come before the TfrxSet aliases
 * built on them. A prefix does not identify a type: bs, fs and po each serve two enumerations.
 */
#pragma once

#include "fr3/model/enum_type.h"

#include <cstdint>

namespace zarvel {

// Enumeration and set types of the stored classes; identifiers in ordinal order as templates
// write them.

ZARVEL_FRX_ENUM(TfrxAlign, baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient)
ZARVEL_FRX_ENUM(TfrxShiftMode, smDontShift, smAlways, smWhenOverlapped)
ZARVEL_FRX_ENUM(TfrxStretchMode, smDontStretch, smActualHeight, smMaxHeight)
ZARVEL_FRX_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
                bsCross, bsDiagCross)
ZARVEL_FRX_ENUM(TfrxHAlign, haLeft, haRight, haCenter, haBlock)
ZARVEL_FRX_ENUM(TfrxVAlign, vaTop, vaBottom, vaCenter)
ZARVEL_FRX_ENUM(TfrxShapeKind, skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond,
                skDiagonal1, skDiagonal2)
ZARVEL_FRX_ENUM(TfrxFrameStyle, fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot,
                fsSquare)
ZARVEL_FRX_ENUM(TfrxFormatKind, fkText, fkNumeric, fkDateTime, fkBoolean)
ZARVEL_FRX_ENUM(TfrxRangeBegin, rbFirst, rbCurrent)
ZARVEL_FRX_ENUM(TfrxRangeEnd, reLast, reCurrent, reCount)
ZARVEL_FRX_ENUM(TfrxSilentMode, simMessageBoxes, simSilent, simReThrow)
ZARVEL_FRX_ENUM(TfrxZoomMode, zmDefault, zmWholePage, zmPageWidth, zmManyPages)
ZARVEL_FRX_ENUM(TfrxPrintMode, pmDefault, pmSplit, pmJoin, pmScale)
ZARVEL_FRX_ENUM(TfrxPrintPages, ppAll, ppOdd, ppEven)
ZARVEL_FRX_ENUM(TfrxDuplexMode, dmNone, dmVertical, dmHorizontal, dmSimplex)
ZARVEL_FRX_ENUM(TPrinterOrientation, poPortrait, poLandscape)
ZARVEL_FRX_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow,
                bsSizeToolWin)
ZARVEL_FRX_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly,
                poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
ZARVEL_FRX_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
ZARVEL_FRX_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
ZARVEL_FRX_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased,
                fqClearType, fqClearTypeNatural)

// Set element types; the sets are TfrxSet<element>.
ZARVEL_FRX_ENUM(TfrxRestriction, rfDontModify, rfDontSize, rfDontMove, rfDontDelete, rfDontEdit)
ZARVEL_FRX_ENUM(TfrxFrameType, ftLeft, ftRight, ftTop, ftBottom)
ZARVEL_FRX_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
ZARVEL_FRX_ENUM(TfrxPreviewButton, pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline,
                pbPageSetup, pbTools, pbEdit, pbNavigator, pbExportQuick, pbNoClose, pbNoFullScreen,
                pbNoEmail)

using TfrxRestrictions = TfrxSet<TfrxRestriction>;
using TfrxFrameTypes = TfrxSet<TfrxFrameType>;
using TFontStyles = TfrxSet<TFontStyle>;
using TfrxPreviewButtons = TfrxSet<TfrxPreviewButton>;

// Colours: red in the low byte, then green and blue; negative values name system colours.
using TColor = std::int32_t;
// Positive, so it is not taken for a system colour, and above 16777215, so no mix of red, green
// and blue can equal it.
inline constexpr TColor clNone = 536870911;  // no colour (transparent)
inline constexpr TColor clBlack = 0;
// Only the low byte is filled. Pure blue would be 255 * 65536 = 16711680, so a value in the common
// red-high order needs its outer bytes swapped.
inline constexpr TColor clRed = 255;
// All three bytes are full: 255 + 65280 + 16711680.
inline constexpr TColor clWhite = 16777215;
// As 32 bits this is FF00000F, where the low byte 15 is the Windows index of the button face
// colour. Test the sign before splitting a colour into bytes, or this would read as a very dark
// red.
inline constexpr TColor clBtnFace = -16777201;

}  // namespace zarvel

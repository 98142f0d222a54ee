/*
 * Looks up the Russian interface texts by identifier. The texts sit in a constant array that is
 * turned into a hash on the first lookup, and UiText reads from that hash afterwards. To add a
 * text, add a row to the array; callers fill in any "%1" and "%2" themselves, so a changed text
 * must keep its placeholders.
 */
#include "kit/ui/ui_texts.h"

#include <QHash>

namespace zarvel {

namespace {

// Both pointers must refer to null-terminated strings, because their lengths are found by scanning
// for the terminator.
struct TextEntry {
  const char16_t* Id;
  const char16_t* Text;
};

// Russian. Texts with "%1", "%2" are filled in with QString::arg.
constexpr TextEntry kRussian[] = {
    // files and dialogs
    {u"clFP3files", u"Подготовленный отчёт"},
    {u"clAllFiles", u"Все файлы"},
    {u"clError", u"Ошибка"},
    {u"clLoading", u"Загрузка отчёта..."},
    {u"clSaving", u"Сохранение отчёта..."},
    {u"clExporting", u"Экспорт отчёта..."},
    {u"clPrinting", u"Печать отчёта..."},
    {u"clPreparing", u"Построение отчёта..."},
    {u"clSearching", u"Поиск..."},
    {u"clStop", u"Остановить"},
    {u"clCantSave", u"Не удалось сохранить файл %1:\n%2"},
    {u"clCantLoad", u"Не удалось открыть файл %1:\n%2"},
    {u"clFileNotFound", u"Файл не найден: %1"},
    {u"clHelpNotFound", u"Файл справки не найден: \n%1"},
    {u"clPrintError", u"Не удалось напечатать отчёт."},
    // tool bar and context menu
    {u"clOpen", u"Открыть..."},
    {u"clSave", u"Сохранить..."},
    {u"clPrint", u"Печать..."},
    {u"clExport", u"Экспорт"},
    {u"clEmail", u"Отправить по почте"},
    {u"clFind", u"Найти..."},
    {u"clZoomIn", u"Увеличить"},
    {u"clZoomOut", u"Уменьшить"},
    {u"clPageWidth", u"По ширине страницы"},
    {u"clWholePage", u"Страница целиком"},
    {u"clFirst", u"Первая страница"},
    {u"clPrior", u"Предыдущая страница"},
    {u"clNext", u"Следующая страница"},
    {u"clLast", u"Последняя страница"},
    {u"clOutline", u"Структура"},
    {u"clThumbnails", u"Эскизы"},
    {u"clFullScreen", u"Во весь экран"},
    {u"clClose", u"Закрыть"},
    {u"clPreview", u"Предварительный просмотр"},
    {u"clPageNumber", u"Номер страницы"},
    {u"clZoom", u"Масштаб"},
    // status bar
    {u"clPageOf", u"Страница %1 из %2"},
    {u"clNoPages", u"Нет страниц"},
    {u"clZoomPercent", u"%1%"},
    // find bar
    {u"clFindWhat", u"Найти:"},
    {u"clFindNext", u"Далее"},
    {u"clFindPrevious", u"Назад"},
    {u"clCaseSensitive", u"С учётом регистра"},
    {u"clWholeWords", u"Только слово целиком"},
    {u"clTextNotFound", u"Текст не найден"},
    // export dialog
    {u"clExportTo", u"Экспорт: %1"},
    {u"clFileName", u"Файл:"},
    {u"clBrowse", u"Обзор..."},
    {u"clPageRange", u"Страницы"},
    {u"clAllPages", u"Все"},
    {u"clCurrentPage", u"Текущая"},
    {u"clPageNumbers", u"Номера:"},
    {u"clPageNumbersHint", u"Номера и диапазоны страниц через запятую, например 1,3,5-12"},
    {u"clOk", u"ОК"},
    {u"clCancel", u"Отмена"},
    {u"clNoFileName", u"Укажите имя файла."},
};

// Built once, on the first call, and then shared by later calls. The keys are views that copy
// nothing, which works because the identifiers are literals that live as long as the program.
const QHash<QStringView, QString>& Table() {
  static const QHash<QStringView, QString> table = [] {
    QHash<QStringView, QString> result;
    // Inserting an identifier a second time replaces the earlier text, so with duplicate rows the
    // last one wins.
    for (const TextEntry& entry : kRussian)
      result.insert(QStringView(entry.Id), QString::fromUtf16(entry.Text));
    return result;
  }();
  return table;
}

}  // namespace

// The match is exact, including case: "clOk" gives "ОК", while "clok" comes back unchanged as
// "clok". Placeholders are returned unfilled, so "clPageOf" still needs two arg calls, for the
// page and the total.
QString UiText(QStringView id) {
  const auto it = Table().constFind(id);
  return it == Table().cend() ? id.toString() : *it;
}

}  // namespace zarvel

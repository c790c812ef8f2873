#include "common/document/existingoutputtext.h"

#include "vex/translate.h"

wxString OverwriteQuestionText()
{
    return vex::TranslateWx("'%s' already exists.\nDo you want to overwrite it?");
}

wxString OutputExistsText()
{
    // The language tables have the question but not its first line alone.
    return OverwriteQuestionText().BeforeFirst(L'\n');
}

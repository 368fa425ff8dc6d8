// The functions that write into the sheet, as Calc calls them. Calc gives an add-in
// function neither its own cell nor a way to write safely while it recalculates, and a
// range argument cannot be optional: so the target's top-left cell is a required range
// argument, and the block is written once the recalculation is over (an asynchronous
// callback of the office's main loop), into the target cell's sheet. A block that would
// cover a formula that calls one of these functions (so its own formula), or for X_Y and
// Y_X cells that such a formula reads (its composition), is refused before anything is
// written, with the same text as in Excel.
#pragma once

#include <com/sun/star/table/XCellRange.hpp>
#include "calc/uno.h"
#include <com/sun/star/uno/XComponentContext.hpp>

#include "calc/gas_arguments.h"

namespace calc {

using Context = css::uno::Reference<css::uno::XComponentContext>;
using Range = css::uno::Reference<css::table::XCellRange>;

css::uno::Any X_Y(const Context& context, Language language, const css::uno::Any& volumeComposition,
                  const Range& topLeftCell);
css::uno::Any Y_X(const Context& context, Language language, const css::uno::Any& massComposition,
                  const Range& topLeftCell);
css::uno::Any loadCmp(const Context& context, Language language, const css::uno::Any& fileName,
                      const Range& topLeftCell);
css::uno::Any saveCmp(const Context& context, Language language, const css::uno::Any& fileName,
                      const css::uno::Any& range);

}  // namespace calc

// What every source of the Calc component takes from the UNO headers. Outside the
// office's own build the string classes are not in the global namespace.
#pragma once

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/string.hxx>
#include <rtl/ustrbuf.hxx>
#include <rtl/ustring.hxx>

using rtl::OString;
using rtl::OUString;
using rtl::OUStringBuffer;

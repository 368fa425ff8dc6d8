// Hosts built without libzip and pugixml (the Windows host) cannot read workbooks.
#include "host/workbook_xlsx.h"

bool read_xlsx(const std::string& path, std::vector<std::string>& sheets, std::vector<XlsxCell>& cells,
               std::string& error, const XlsxLimits&) {
    sheets.clear();
    cells.clear();
    error = "this kalvora-host reads no .xlsx workbooks (" + path + "): use the Linux build";
    return false;
}

// Writes the message source, resources/messages.txt, to standard output: one line per
// message, "id<TAB>English<TAB>Russian", in UTF-8, ordered by id. The fixed texts are
// listed here; the function help texts are built from the function names of the
// registration table by the wording rules below.
//
//   build/linux/resources/generate_catalogue > resources/messages.txt
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "addin/registration_table.h"

namespace {

// Builds the whole bilingual catalogue in memory and prints it only when it is complete. main
// copies the fixed texts into a map keyed by message id, then adds one entry for each row of the
// registration table. The text for a row comes from help_texts, which looks for a hand-written
// exception first and otherwise has rule_help take the function name apart and join words from the
// two word tables. A name the tables do not cover or an id used twice throws, and main turns that
// into an error message and exit code 1 with nothing printed to standard output.
struct Texts {
    std::string english;
    std::string russian;
};

// Names, errors, argument names and argument helps.
const std::map<int, Texts> fixed_texts = {
    // The release number is filled in by the build, from the project's version.
    {message::addin_full_name, {"Vestrand_v@VERSION@", "Kalvora_v@VERSION@"}},
    {message::addin_name, {"Vestrand", "Kalvora"}},
    {message::succeeded, {"Succeeded", "Успешно"}},
    {message::unspecified_error, {"#Unspecified error!", "#Неизвестная ошибка!"}},
    {message::invalid_top_left_cell, {"#Invalid address of top left cell!", "#Неверный адрес верхней левой ячейки!"}},
    {message::automation_error, {"#Excel automation error!", "#Ошибка автоматизации Excel!"}},
    {message::cmp_load_error, {"#Error while loading .cmp file!", "#Ошибка во время загрузки .cmp файла!"}},
    {message::invalid_input_range, {"#Invalid input data range!", "#Неверный диапазон входных данных!"}},
    {message::invalid_table_name, {"#Invalid table name!", "#Неверное имя таблицы!"}},
    {message::invalid_table_value, {"#Invalid value in table!", "#Недопустимое значение в таблице!"}},
    {message::invalid_table_format, {"#Invalid table format!", "#Неверный формат таблицы!"}},
    {message::invalid_table_pressure, {"#Invalid pressure value in tables!", "#Недопустимое значение давления в таблицах!"}},
    {message::invalid_table_temperature,
     {"#Invalid temperature value in tables!", "#Недопустимое значение температуры в таблицах!"}},
    {message::cmp_save_error, {"#Error while saving .cmp file!", "#Ошибка во время записи .cmp файла!"}},
    {message::invalid_composition, {"#Invalid gas mixture composition!", "#Неверный состав газовой смеси!"}},
    {message::invalid_component_name, {"#Invalid gas component name!", "#Неверное название компонента газа!"}},
    {message::sum_not_100, {"#Sum of the components is not equal 100%!", "#Сумма компонентов не равна 100%!"}},
    {message::invalid_gas_name, {"#Invalid gas name!", "#Неверное название газа!"}},
    {message::args_p_h, {"pressure;enthalpy", "давление;энтальпия"}},
    {message::args_p_t, {"pressure;temperature", "давление;температура"}},
    {message::args_p_s, {"pressure;entropy", "давление;энтропия"}},
    {message::args_p_x, {"pressure;vapourQuality", "давление;степеньСухости"}},
    {message::args_p, {"pressure", "давление"}},
    {message::args_t, {"temperature", "температура"}},
    {message::args_file_cell, {"fileName;topLeftCell", "имяФайла;верхняяЛеваяЯчейка"}},
    {message::args_file_range, {"fileName;range", "имяФайла;диапазон"}},
    {message::args_volume_cell, {"volumeComposition;topLeftCell", "объёмныйСостав;верхняяЛеваяЯчейка"}},
    {message::args_mass_cell, {"massComposition;topLeftCell", "массовыйСостав;верхняяЛеваяЯчейка"}},
    {message::args_volume, {"volumeComposition", "объёмныйСостав"}},
    {message::args_mass, {"massComposition", "массовыйСостав"}},
    {message::args_p_t_mass_ash,
     {"pressure;temperature;massComposition;ashContent",
      "давление;температура;массовыйСостав;содержаниеЗолы"}},
    {message::args_p_t_volume_ash,
     {"pressure;temperature;volumeComposition;ashContent",
      "давление;температура;объёмныйСостав;содержаниеЗолы"}},
    {message::args_p_t_mass, {"pressure;temperature;massComposition", "давление;температура;массовыйСостав"}},
    {message::args_p_t_volume, {"pressure;temperature;volumeComposition", "давление;температура;объёмныйСостав"}},
    {message::args_p_h_mass_ash,
     {"pressure;enthalpy;massComposition;ashContent",
      "давление;энтальпия;массовыйСостав;содержаниеЗолы"}},
    {message::args_p_h_volume_ash,
     {"pressure;enthalpy;volumeComposition;ashContent",
      "давление;энтальпия;объёмныйСостав;содержаниеЗолы"}},
    {message::args_p_h_mass, {"pressure;enthalpy;massComposition", "давление;энтальпия;массовыйСостав"}},
    {message::args_p_h_volume, {"pressure;enthalpy;volumeComposition", "давление;энтальпия;объёмныйСостав"}},
    {message::args_p_s_mass, {"pressure;entropy;massComposition", "давление;энтропия;массовыйСостав"}},
    {message::args_p_s_volume, {"pressure;entropy;volumeComposition", "давление;энтропия;объёмныйСостав"}},
    {message::args_p_s_mass_ash,
     {"pressure;entropy;massComposition;ashContent",
      "давление;энтропия;массовыйСостав;содержаниеЗолы"}},
    {message::args_p_s_volume_ash,
     {"pressure;entropy;volumeComposition;ashContent",
      "давление;энтропия;объёмныйСостав;содержаниеЗолы"}},
    {message::about_file_name, {"file name", "имя файла"}},
    {message::about_top_left_cell, {"top left cell", "верхняя левая ячейка"}},
    {message::about_range, {"range", "диапазон"}},
    {message::unit_bar, {"[bar]", "[бар]"}},
    {message::unit_celsius, {"[°C]", "[°C]"}},
    {message::unit_kj_per_kg, {"[kJ/kg]", "[кДж/кг]"}},
    {message::unit_kj_per_kg_c, {"[kJ/kg.C]", "[кДж/кг.C]"}},
    {message::unit_none, {"[-]", "[-]"}},
    {message::unit_kg_per_kg, {"[kg/kg]", "[кг/кг]"}},
    {message::unit_pa, {"[Pa]", "[Па]"}},
};

// Help texts the wording rules do not give; an empty text means "by the rule".
const std::map<std::string_view, Texts> help_exceptions = {
    {"t_phY",
     {"", "Температуры газа как функция от давления, энтальпии, объёмного состава и содержания золы"}},
    {"tsat_p",
     {"Water saturation temperature as a function of pressure",
      "Температура насыщения воды как функция от давления"}},
    {"psat_t",
     {"Water saturation pressure as a function of temperature",
      "Давление насыщения воды как функция от температуры"}},
    {"sig_p",
     {"Water surface tension as a function of pressure",
      "Поверхностное натяжение воды как функция от давления"}},
    {"sig_t",
     {"Water surface tension as a function of temperature",
      "Поверхностное натяжение воды как функция от температуры"}},
    {"X_Y",
     {"Mass composition of gas mixture as a function of volume composition",
      "Массовый состав газа как функция от объёмного состава"}},
    {"Y_X",
     {"Volume composition of gas mixture as a function of mass composition",
      "Объёмный состав газа как функция от массового состава"}},
    {"M_X",
     {"Molar mass of gas mixture as a function of mass composition",
      "Молярная масса как функция от массового состава газа"}},
    {"M_Y",
     {"Molar mass of gas mixture as a function of volume composition",
      "Молярная масса как функция от объёмного состава газа"}},
    {"R_X",
     {"Gas constant of gas mixture as a function of mass composition",
      "Газовая постоянная как функция от массового состава газа"}},
    {"R_Y",
     {"Gas constant of gas mixture as a function of volume composition",
      "Газовая постоянная как функция от объёмного состава газа"}},
    {"loadCmp", {"Load .cmp file", "Загрузить .cmp файл"}},
    {"saveCmp", {"Save .cmp file", "Сохранить .cmp файл"}},
};

// The quantity of a function, by the part of its name before the digit or '_'. The
// English words are spelt correctly; earlier versions showed "entalpy" and "temperture"
// in the function wizard.
struct Property {
    // Compared whole and with regard to case, after rule_help has cut a saturation digit: "h1" is
    // looked up as "h".
    std::string_view part;
    // Lower case, because it follows "Water " in the sentence; the gas word is capitalised because
    // it opens one.
    std::string_view water;
    std::string_view water_saturated;
    // Empty for vapour quality, which has no gas wording; a gas function of that quantity would
    // need a word here.
    std::string_view gas;
    // Nominative and capitalised, since it opens the Russian sentence for water, steam and gas
    // alike.
    std::string_view russian;
    // Kept apart from the Russian quantity because the medium stands between them: "Удельная
    // теплоёмкость" + " воды" + " при постоянном давлении". The English phrases need no such
    // split.
    std::string_view qualifier;  // follows the medium's name in Russian
};

// A new quantity in a function name needs a row here, or the generator stops in property(). The
// order of rows does not matter, as the search compares whole parts: "cp" and "cv" cannot be
// mistaken for each other or for "v".
constexpr Property properties[] = {
    {"t", "temperature", "temperature", "Temperature", "Температура", ""},
    {"h", "enthalpy", "enthalpy", "Enthalpy", "Энтальпия", ""},
    {"rho", "density", "density", "Density", "Плотность", ""},
    {"v", "specific volume", "specific volume", "Specific volume", "Удельный объём", ""},
    {"cp", "specific heat capacity at constant pressure", "specific heat capacity at constant pressure",
     "Specific heat capacity at constant pressure", "Удельная теплоёмкость", "при постоянном давлении"},
    {"cv", "specific heat capacity at constant volume", "specific heat capacity at constant volume",
     "Specific heat capacity at constant volume", "Удельная теплоёмкость", "при постоянном объёме"},
    {"eta", "dynamic viscosity", "dynamic viscosity", "Dynamic viscosity", "Динамическая вязкость", ""},
    {"nu", "kinematic viscosity", "kinematic viscosity", "Kinematic viscosity", "Кинематическая вязкость",
     ""},
    {"lam", "thermal conductivity", "thermal conductivity", "Thermal conductivity", "Теплопроводность",
     ""},
    {"pr", "Prandtl number", "Prandtl number", "Prandtl number", "Число Прандтля", ""},
    {"s", "entropy", "entropy", "Entropy", "Энтропия", ""},
    {"x", "vapour quality", "vapour quality", "", "Степень сухости", ""},
};

// The second input of a pair, by its letter after "_p".
struct SecondInput {
    // Second character of the inputs, so 't' for "h_pt" and for "h_ptX"; the first character is
    // taken to be pressure.
    char letter;
    std::string_view water;
    std::string_view gas;
    // Genitive, as it follows "функция от давления и" or "от давления,"; the nominative forms in
    // the property table cannot be reused here.
    std::string_view russian;
};

// Pressure has no row, because the sentences name it themselves as the first input of every pair.
constexpr SecondInput second_inputs[] = {
    {'t', "temperature", "temperature", "температуры"},
    {'h', "enthalpy", "enthalpy", "энтальпии"},
    {'s', "entropy", "entropy", "энтропии"},
    {'x', "vapour quality", "", "степени сухости"},
};

// Linear search for an exact match. The reference points into the constant table, so it stays
// valid for the whole run.
const Property& property(std::string_view part) {
    for (const Property& p : properties) {
        if (p.part == part) {
            return p;
        }
    }
    // Throwing instead of returning a default keeps a function without wording from entering the
    // catalogue with a blank or wrong help text.
    throw std::runtime_error("no property word for " + std::string(part));
}

const SecondInput& second_input(char letter) {
    for (const SecondInput& s : second_inputs) {
        if (s.letter == letter) {
            return s;
        }
    }
    // The literal is made a string first: adding a char to a plain literal would move the pointer
    // instead of appending the letter.
    throw std::runtime_error(std::string("no second input ") + letter);
}

// Brings its own leading space, and nothing at all when there is no qualifier, so callers can
// place it between the medium and the next words without ever getting a double space.
std::string qualifier(const Property& p) {
    return p.qualifier.empty() ? std::string() : " " + std::string(p.qualifier);
}

// Help texts by the wording rules, from the name's shape: "h_pt" (water by a pair),
// "h1_p" / "h2_t" (saturated liquid / vapour), "h_ptX" (gas, mass or volume input).
Texts rule_help(std::string_view name, bool ash_content) {
    // Splits at the first underscore: "h1_p" gives part "h1" and inputs "p", "h_ptX" gives "h" and
    // "ptX". The number of input letters then selects the wording: one for saturation, two for
    // water, more for gas.
    const std::size_t underscore = name.find('_');
    std::string_view part = name.substr(0, underscore);
    const std::string_view inputs = name.substr(underscore + 1);

    if (inputs.size() == 1) {
        // The digit must be read before it is cut off, and it must be cut off before the lookup,
        // since the table holds "h" and not "h2". An ending other than '2' counts as liquid.
        const bool vapour = part.back() == '2';
        part.remove_suffix(1);
        const Property& p = property(part);
        const bool by_pressure = inputs == "p";
        // "h2_t" gives "Saturated water vapour enthalpy as a function of temperature"; "h1_p"
        // gives "Saturated water liquid enthalpy as a function of pressure".
        return {std::string(vapour ? "Saturated water vapour " : "Saturated water liquid ") +
                    std::string(p.water_saturated) + " as a function of " +
                    (by_pressure ? "pressure" : "temperature"),
                std::string(p.russian) + (vapour ? " водяного пара" : " воды") + qualifier(p) +
                    " на линии насыщения как функция от " + (by_pressure ? "давления" : "температуры")};
    }

    // From here on the part is looked up as it stands, since names with two or more inputs carry
    // no saturation digit.
    const Property& p = property(part);
    const SecondInput& second = second_input(inputs[1]);
    if (inputs.size() == 2) {
        return {"Water " + std::string(p.water) + " as a function of pressure and " +
                    std::string(second.water),
                std::string(p.russian) + " воды" + qualifier(p) + " как функция от давления и " +
                    std::string(second.russian)};
    }

    // Case matters: 'X' is mass composition, and a different third letter is worded as volume
    // composition.
    const bool mass = inputs[2] == 'X';
    const std::string composition = mass ? "mass" : "volume";
    const std::string composition_ru = mass ? "массового" : "объёмного";
    std::string english = std::string(p.gas) + " of gas mixture as a function of pressure, " +
                          std::string(second.gas);
    std::string russian = std::string(p.russian) + " газа" + qualifier(p) + " как функция от давления, " +
                          std::string(second.russian);
    // The ash content moves the "and" to the end of the list. "h_ptX" ends in "pressure,
    // temperature and mass composition" without ash and in "pressure, temperature, mass
    // composition and ash content" with it.
    if (ash_content) {
        english += ", " + composition + " composition and ash content";
        russian += ", " + composition_ru + " состава и содержания золы";
    } else {
        english += " and " + composition + " composition";
        russian += " и " + composition_ru + " состава";
    }
    return {english, russian};
}

// An exception may replace both languages or just one. The argument count is tested before the
// fourth argument help is read, so rows with fewer arguments do not reach that element.
Texts help_texts(const Registration& row) {
    const std::string name(row.name.begin(), row.name.end());
    const auto exception = help_exceptions.find(name);
    // A complete exception must return before rule_help runs, because the rules cannot parse such
    // names: "tsat_p" would lose its last letter as if it were a saturation digit, and property()
    // would throw on "tsa".
    if (exception != help_exceptions.end() && !exception->second.english.empty() &&
        !exception->second.russian.empty()) {
        return exception->second;
    }
    // The ash content is the fourth argument, the only one in kg/kg.
    Texts texts = rule_help(name, argument_help_count(row) == 4 && row.arg_help[3] == message::unit_kg_per_kg);
    // Reached with an exception only when one language is empty. For "t_phY" the English stays as
    // the rule built it and the Russian is replaced.
    if (exception != help_exceptions.end()) {
        if (!exception->second.english.empty()) {
            texts.english = exception->second.english;
        }
        if (!exception->second.russian.empty()) {
            texts.russian = exception->second.russian;
        }
    }
    return texts;
}

}  // namespace

int main() {
    try {
        // A copy, because the fixed texts are constant and the help texts join them under the same
        // id space.
        std::map<int, Texts> catalogue = fixed_texts;
        for (const Registration& row : registration_table) {
            // emplace leaves an existing entry alone and reports false, so a help id that collides
            // with a fixed message or an earlier row is caught here instead of silently losing one
            // of the texts.
            if (!catalogue.emplace(row.help_id, help_texts(row)).second) {
                throw std::runtime_error("help id used twice: " + std::to_string(row.help_id));
            }
        }
        // The map iterates by ascending id, which gives the order the output promises; the Linux
        // lookup is a binary search and depends on its table being ordered this way.
        for (const auto& [id, texts] : catalogue) {
            // Tab and line break are the separators and nothing escapes them, so a text must
            // contain neither. Texts are passed as arguments, not as the format, so the '%' in
            // "100%!" is printed unchanged.
            std::printf("%d\t%s\t%s\n", id, texts.english.c_str(), texts.russian.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        // Goes to standard error because standard output is normally redirected into the message
        // source.
        std::fprintf(stderr, "generate_catalogue: %s\n", e.what());
        return 1;
    }
}

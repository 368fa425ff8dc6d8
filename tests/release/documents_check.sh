#!/bin/sh
# What a reader of the release's documents relies on:
# - formulas in each language's notation: no ";" between arguments on English pages,
#   no "," between arguments on Russian ones (a decimal comma between digits is fine);
# - every link inside a page leads somewhere, no id repeats, every picture exists;
# - the charts exist in both languages, each SVG with its title;
# - the workbooks ask for no recalculation on opening (no fullCalcOnLoad);
# - the accuracy section's figures are the add-in's own, calculated at build time:
#   the page shows what the add-in computes now, and the sources do not hold them.
#   documents_check.sh HOST ADDIN DOCUMENTS SOURCE
host=$1 addin=$2 documents=$3 source=$4
status=0
fail() { echo "$*"; status=1; }

# The function calls inside <code> spans of a page, one a line.
calls() {
    grep -o '<code>[^<]*</code>' "$1" | sed 's/<[^>]*>//g; s/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' | grep -E '[A-Za-z_][A-Za-z0-9_]*\('
}
for language in en ru; do
    page=$documents/reference/reference-$language.html
    [ -s "$page" ] || { fail "$page is missing"; continue; }
    if [ $language = en ]; then
        wrong=$(calls "$page" | grep -E '\([^)]*;' | sort -u)
    else
        wrong=$(calls "$page" | sed 's/"[^"]*"//g' | grep -E '\(([^)]*[^0-9])?,|\([^)]*,[^0-9]' | sort -u)
    fi
    [ -z "$wrong" ] || fail "$page: formulas with the other language's separator:
$wrong"
    [ "$(calls "$page" | wc -l)" -gt 150 ] || fail "$page: fewer formulas than functions"

    ids=$(grep -o ' id="[^"]*"' "$page" | sed 's/ id="//; s/"$//' | sort)
    repeated=$(printf '%s\n' "$ids" | uniq -d)
    [ -z "$repeated" ] || fail "$page: ids that repeat: $repeated"
    for target in $(grep -o 'href="#[^"]*"' "$page" | sed 's/href="#//; s/"$//' | sort -u); do
        printf '%s\n' "$ids" | grep -qxF "$target" || fail "$page: the link #$target leads nowhere"
    done
    for picture in $(grep -o '<img src="[^"]*"' "$page" | sed 's/<img src="//; s/"$//'); do
        [ -s "$(dirname "$page")/$picture" ] || fail "$page: the picture $picture is missing"
    done

    # Figures of the accuracy section, calculated by the add-in now.
    grep -q 'id="accuracy"' "$page" || fail "$page has no accuracy section"
    for formula in '=rho_pt(255.837018;376.85)' '=h_pt(255.837018;376.85)' '=rho_pt(222.930643;376.85)'; do
        value=$("$host" "$addin" --locale $([ $language = en ] && echo 1033 || echo 1049) --eval "$formula" --digits 9)
        [ $language = ru ] && value=$(printf '%s' "$value" | tr . ,)
        grep -q "<td>$value</td>" "$page" || fail "$page does not show $formula = $value"
        if grep -rqF -- "$value" "$source/release/reference.txt" "$source/release/accuracy.txt"; then
            fail "the figure $value is typed into the sources"
        fi
    done
    grep -q '#NUM!\|#ЧИСЛО!' "$page" || fail "$page shows no saturation band"
done

# The users' README: English formulas with ",", Russian ones with ";".
readme=$source/release/README.txt
english=$(sed -n '1,/^Kalvora: свойства/p' "$readme")
russian=$(sed -n '/^Kalvora: свойства/,$p' "$readme")
printf '%s\n' "$english" | grep -E '=[A-Za-z_0-9]+\([^)]*;' && fail "$readme: English formulas with ';'"
printf '%s\n' "$russian" | grep -E '=[A-Za-z_0-9]+\(([^)]*[^0-9])?,' && fail "$readme: Russian formulas with ','"

# Charts in both languages, each SVG with its own title.
for chart in water-hs water-hs-turbine water-Ts; do
    for language in "" -ru; do
        svg=$documents/charts/$chart$language.svg
        grep -q '<title>Gnuplot</title>' "$svg" && fail "$svg has no title of its own"
        grep -q '<title>[^<]*IAPWS-IF97</title>' "$svg" || fail "$svg: no chart title"
        [ -s "$documents/charts/$chart$language.png" ] || fail "$chart$language.png is missing"
    done
done
grep -q '<title>[^<]*диаграмма' "$documents/charts/water-hs-ru.svg" || fail "the Russian h–s chart is not in Russian"

for book in "$documents"/examples/*.xlsx; do
    settings=$(unzip -p "$book" xl/workbook.xml) || { fail "$book cannot be read"; continue; }
    case $settings in
    *fullCalcOnLoad*) fail "$book asks for a full recalculation on opening" ;;
    esac
done
[ $status -eq 0 ] && echo "documents: separators, links, ids, pictures, chart titles, workbook settings and accuracy figures as expected"
exit $status

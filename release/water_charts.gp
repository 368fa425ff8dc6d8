# The h–s (Mollier) and T–s charts of water from the data of write_chart_data, in
# English and Russian, as SVG and as PNG for printing (A4 landscape at 300 dpi):
#   gnuplot -e "data='DIR'; out='DIR'" water_charts.gp
# writes water-hs, water-hs-turbine (the range read for steam turbines) and water-Ts,
# with the suffix -ru for the Russian charts.
set encoding utf8
set termoption enhanced
set grid lc rgb '#dddddd'
set key off
set border lw 1.2
# Labels stand on a white box, so that no line runs through their text.
set style textbox opaque noborder margins 1.5,1

file(name) = sprintf('%s/%s', data, name)

# Colours: dome black, isobars blue, isotherms red, constant quality green, constant
# volume violet.
set style line 1 lc rgb '#000000' lw 2.2
set style line 2 lc rgb '#1f4e9c' lw 1.1
set style line 3 lc rgb '#c0392b' lw 0.9 dt 2
set style line 4 lc rgb '#2e7d32' lw 1.0 dt 3
set style line 5 lc rgb '#000000' pt 7 ps 1.2
set style line 6 lc rgb '#7b1fa2' lw 0.8 dt 4
set bmargin 5

# The words of each language.
array title_hs[2] = ['Water and steam: h–s (Mollier) chart, IAPWS-IF97', 'Вода и водяной пар: h–s-диаграмма, IAPWS-IF97']
array title_turbine[2] = ['Water and steam: h–s chart of the steam-turbine range, IAPWS-IF97', 'Водяной пар: h–s-диаграмма для расчёта паровых турбин, IAPWS-IF97']
array title_ts[2] = ['Water and steam: T–s chart, IAPWS-IF97', 'Вода и водяной пар: T–s-диаграмма, IAPWS-IF97']
array label_s[2] = ['specific entropy s, kJ/(kg·K)', 'удельная энтропия s, кДж/(кг·K)']
array label_h[2] = ['specific enthalpy h, kJ/kg', 'удельная энтальпия h, кДж/кг']
array label_t[2] = ['temperature t, °C', 'температура t, °C']
array critical_text[2] = ['critical point %.3f °C, 220.64 bar', 'критическая точка %.3f °C, 220,64 бар']
array legend_text[2] = ['blue: isobars, bar · red: isotherms, °C · green: vapour quality x', 'синие: изобары, бар · красные: изотермы, °C · зелёные: степень сухости x']
array legend_ts[2] = ['blue: isobars, bar · green: vapour quality x · violet: specific volume, m³/kg', 'синие: изобары, бар · зелёные: степень сухости x · фиолетовые: удельный объём, м³/кг']
array suffix[2] = ['', '-ru']

# Labels in Russian: "bar" becomes "бар" and the decimal point a comma.
localise(text, language) = language == 1 ? text : russian(text)
russian(text) = strstrt(text, ' bar') ? subst_comma(text[1:strstrt(text, ' bar') - 1]) . ' бар' : \
                strstrt(text, ' m³/kg') ? subst_comma(text[1:strstrt(text, ' m³/kg') - 1]) . ' м³/кг' : subst_comma(text)
subst_comma(text) = strstrt(text, '.') ? text[1:strstrt(text, '.') - 1] . ',' . text[strstrt(text, '.') + 1:] : text

# The SVG's own <title> (gnuplot writes "Gnuplot") becomes the chart's title.
retitle(path, text) = system(sprintf("sed -i 's|<title>Gnuplot</title>|<title>%s</title>|' '%s'", text, path))

do for [language = 1:2] {
    set decimalsign (language == 1 ? '.' : ',')
    do for [kind in "svg png"] {
        if (kind eq "svg") {
            set terminal svg size 1123,794 font 'DejaVu Sans,11' background rgb 'white'
            scale = 1
        } else {
            # A4 landscape at 300 dpi; fonts and lines scaled from the 72-dpi design.
            set terminal pngcairo size 3508,2480 font 'DejaVu Sans,11' fontscale 3.1 linewidth 3.1 background rgb 'white'
            scale = 3.1
        }

        # The overview h–s chart.
        name = sprintf('%s/water-hs%s.%s', out, suffix[language], kind)
        set output name
        set title title_hs[language] font ',13'
        set xlabel label_s[language]
        set ylabel label_h[language]
        set xrange [0:12.5]
        set yrange [0:4400]
        set xtics 1
        set ytics 200
        set label 1 legend_text[language] at screen 0.01, screen 0.02 left font ',9' front
        plot file('isotherms.dat') using 1:2 with lines ls 3, \
             file('quality.dat') using 1:2 with lines ls 4, \
             file('isobars.dat') using 1:2 with lines ls 2, \
             file('dome.dat') using 1:2 with lines ls 1, \
             file('critical.dat') using 1:2 with points ls 5, \
             file('critical.dat') using 1:2:(sprintf(critical_text[language], $3)) with labels right offset -1,0.3 font ',9' boxed, \
             file('hs-isobar_labels.dat') using 1:2:(localise(strcol(4), language)) with labels right font ',8' tc rgb '#1f4e9c' boxed, \
             file('hs-isotherm_labels.dat') using 1:2:(localise(strcol(4), language)) with labels left font ',8' tc rgb '#c0392b' boxed, \
             file('hs-quality_labels.dat') using 1:2:(localise(strcol(4), language)) with labels left font ',8' tc rgb '#2e7d32' boxed
        unset output
        if (kind eq "svg") { done = retitle(name, title_hs[language]) }

        # The range read for steam turbines: expansion from live steam to the condenser.
        name = sprintf('%s/water-hs-turbine%s.%s', out, suffix[language], kind)
        set output name
        set title title_turbine[language] font ',13'
        set xrange [5:9]
        set yrange [2000:4000]
        set rmargin 9
        set xtics 0.2
        set mxtics 2
        set ytics 100
        set mytics 2
        set grid xtics ytics mxtics mytics lc rgb '#dddddd', lc rgb '#f0f0f0'
        set label 1 legend_text[language] at screen 0.01, screen 0.02 left font ',9' front
        plot file('isotherms.dat') using 1:2 with lines ls 3, \
             file('quality.dat') using 1:2 with lines ls 4, \
             file('isobars.dat') using 1:2 with lines ls 2, \
             file('dome.dat') using 1:2 with lines ls 1, \
             file('turbine-isobar_labels.dat') using 1:2:(localise(strcol(4), language)) with labels right font ',9' tc rgb '#1f4e9c' boxed, \
             file('turbine-isotherm_labels.dat') using (9):2:(localise(strcol(4), language)) with labels left offset 0.8,0 font ',9' tc rgb '#c0392b', \
             file('turbine-quality_labels.dat') using 1:2:(localise(strcol(4), language)) with labels center font ',9' tc rgb '#2e7d32' boxed
        unset output
        if (kind eq "svg") { done = retitle(name, title_turbine[language]) }
        unset mxtics
        unset mytics
        set grid noxtics noytics nomxtics nomytics
        set grid xtics ytics lc rgb '#dddddd'
        unset rmargin

        # The T–s chart, with lines of constant specific volume.
        name = sprintf('%s/water-Ts%s.%s', out, suffix[language], kind)
        set output name
        set title title_ts[language] font ',13'
        set xlabel label_s[language]
        set ylabel label_t[language]
        set xrange [0:12.5]
        set yrange [0:900]
        set xtics 1
        set ytics 50
        set label 1 legend_ts[language] at screen 0.01, screen 0.02 left font ',9' front
        plot file('isochores.dat') using 1:3 with lines ls 6, \
             file('quality.dat') using 1:3 with lines ls 4, \
             file('isobars.dat') using 1:3 with lines ls 2, \
             file('dome.dat') using 1:3 with lines ls 1, \
             file('critical.dat') using 1:3 with points ls 5, \
             file('critical.dat') using 1:3:(sprintf(critical_text[language], $3)) with labels right offset -1,0.8 font ',9' boxed, \
             file('Ts-isobar_labels.dat') using 1:3:(localise(strcol(4), language)) with labels right font ',8' tc rgb '#1f4e9c' boxed, \
             file('Ts-isochore_labels.dat') using 1:3:(localise(strcol(4), language)) with labels center offset 0,-1 font ',7' tc rgb '#7b1fa2' boxed, \
             file('Ts-quality_labels.dat') using 1:3:(localise(strcol(4), language)) with labels center offset 0,-0.8 font ',8' tc rgb '#2e7d32' boxed
        unset output
        if (kind eq "svg") { done = retitle(name, title_ts[language]) }
        unset label 1
    }
}

# The h–s (Mollier) and T–s charts of water from the data of write_chart_data, as SVG
# and PNG:
#   gnuplot -e "data='DIR'; out='DIR'" water_charts.gp
set encoding utf8
set termoption enhanced
set grid lc rgb '#dddddd'
set key off
set border lw 1.2

dome(kind) = sprintf('%s/%s', data, kind)

# Colours: dome black, isobars blue, isotherms red, constant quality green.
set style line 1 lc rgb '#000000' lw 2.2
set style line 2 lc rgb '#1f4e9c' lw 1.1
set style line 3 lc rgb '#c0392b' lw 0.9 dt 2
set style line 4 lc rgb '#2e7d32' lw 1.0 dt 3
set style line 5 lc rgb '#000000' pt 7 ps 1.2

hs_plot = "plot dome('isotherms.dat') using 1:2 with lines ls 3, \
  dome('quality.dat') using 1:2 with lines ls 4, \
  dome('isobars.dat') using 1:2 with lines ls 2, \
  dome('dome.dat') using 1:2 with lines ls 1, \
  dome('critical.dat') using 1:2 with points ls 5, \
  dome('critical.dat') using 1:2:(sprintf('critical point %.3f °C, 220.64 bar', $3)) with labels right offset -1,0.3 font ',9', \
  dome('isobar_labels.dat') using 1:2:4 with labels right offset -0.5,0.6 font ',9' tc rgb '#1f4e9c', \
  dome('isotherm_labels.dat') using 1:2:4 with labels left offset 0.3,0 font ',9' tc rgb '#c0392b', \
  dome('quality_labels.dat') using 1:2:4 with labels left offset 0.3,-0.4 font ',8' tc rgb '#2e7d32'"

ts_plot = "plot dome('isotherms.dat') using 1:3 with lines ls 3, \
  dome('quality.dat') using 1:3 with lines ls 4, \
  dome('isobars.dat') using 1:3 with lines ls 2, \
  dome('dome.dat') using 1:3 with lines ls 1, \
  dome('critical.dat') using 1:3 with points ls 5, \
  dome('critical.dat') using 1:3:(sprintf('critical point %.3f °C, 220.64 bar', $3)) with labels right offset -1,0.8 font ',9', \
  dome('isobar_labels.dat') using 1:3:4 with labels left rotate by 60 offset 0,0.5 font ',9' tc rgb '#1f4e9c', \
  dome('quality_labels.dat') using 1:3:4 with labels center offset 0,-0.8 font ',8' tc rgb '#2e7d32'"

do for [kind in "svg png"] {
    if (kind eq "svg") {
        set terminal svg size 1000,760 font 'DejaVu Sans,11' background rgb 'white'
    } else {
        set terminal pngcairo size 1400,1064 font 'DejaVu Sans,11' background rgb 'white'
    }

    set output sprintf('%s/water-hs.%s', out, kind)
    set title 'Water and steam: h–s (Mollier) chart, IAPWS-IF97'
    set xlabel 'specific entropy s, kJ/(kg·K)'
    set ylabel 'specific enthalpy h, kJ/kg'
    set xrange [0:12.5]
    set yrange [0:4400]
    set xtics 1
    set ytics 200
    eval hs_plot
    unset output

    set output sprintf('%s/water-Ts.%s', out, kind)
    set title 'Water and steam: T–s chart, IAPWS-IF97'
    set xlabel 'specific entropy s, kJ/(kg·K)'
    set ylabel 'temperature t, °C'
    set xrange [0:12.5]
    set yrange [0:900]
    set xtics 1
    set ytics 50
    eval ts_plot
    unset output
}

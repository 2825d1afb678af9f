/* Resource and command ids of the experiment windows: the frame id of their menu and icon, the
   commands of that menu and the window's own command of a data refresh. */
#ifndef KALVOR_EXPERIMENTRES_H
#define KALVOR_EXPERIMENTRES_H

/* The experiment window: frame and resource id of its menu and icon. */
#define ID_EXPWINDOW 36865
/* The data window's client id and the text windows' client id. */
#define ID_DATAWINDOW 36882
#define ID_EXPTEXT 37121

/* File (the ids not in kalvorres.h) */
#define IDM_EXPERIMENT_EXPORT 4615
#define IDM_EXPORT_DATA 4616
#define IDM_EXPORT_PARAMETERS 4617

/* Experiment */
#define IDM_EXPERIMENT 5120
#define IDM_EXPERIMENT_STATISTICS 5121
#define IDM_EXPERIMENT_IMPORTFILES 5122
#define IDM_EXPERIMENT_DELETEDATASETS 5123
#define IDM_EXPERIMENT_REORDER 5124
#define IDM_EXPERIMENT_NAMEMODEL 5125
#define IDM_EXPERIMENT_MERGE 5126
#define IDM_EXPERIMENT_SETPARAMETERS 5137
#define IDM_EXPERIMENT_OMITDATA 5140
#define IDM_EXPERIMENT_LINEARREGRESSIONS 5141
#define IDM_EXPERIMENT_NONLINEARREGRESSIONS 5143
#define IDM_EXPERIMENT_GRIDSEARCH 5145
#define IDM_EXPERIMENT_BATCHFITTING 5152
#define IDM_EXPERIMENT_RESIDUALS 5155
#define IDM_EXPERIMENT_SPLIT 5156
#define IDM_EXPERIMENT_REPLOT 6176

/* Data */
#define IDM_DATA 5632
#define IDM_DATA_EDIT 5634
#define IDM_DATA_SETVARIABLES 5635
#define IDM_DATA_ASSIGNERRORS 5636
#define IDM_DATA_CULL 5153
#define IDM_DATA_SHIFT 5637
#define IDM_DATA_SPLICE 5638
#define IDM_DATA_CONSTRAIN 5639
#define IDM_DATA_NORMALIZE 5640
#define IDM_DATA_LEVELTRIM 5641
#define IDM_DATA_AVERAGESUM 5648
#define IDM_DATA_AUTOAVERAGE 5649
#define IDM_DATA_TRANSFORMS 5650

/* Plot (the ids not in kalvorres.h) */
#define IDM_PLOT_SELECTDATA 6145
#define IDM_PLOT_OPTIONS 6146
#define IDM_PLOT_AUTOCOLORS 6147
#define IDM_PLOT_KEYOPTIONS 5714

/* Special */
#define IDM_SPECIAL 8192
#define IDM_SPECIAL_MICROPLATE 8193
#define IDM_SPECIAL_SHOWVRQPEAKS 8194
#define IDM_SPECIAL_REPLOTVRQPEAKS 8195

/* The window's own command: refill the plot from the experiment (posted when the graph is made). */
#define UM_REFRESH_DATA 0x3002

#endif

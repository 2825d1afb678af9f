/* Resource and command ids of the program, shared by the resource script and the code. Command
   ids are named IDM_<menu>_<item>; every window that handles a command uses the same id. */
#ifndef KALVOR_KALVORRES_H
#define KALVOR_KALVORRES_H

/* The main window: frame and resource id of its menu and the program icon. */
#define ID_KALVWIN 36864

/* Resources the application loads at start for the windows that show them. */
#define IDR_GRAPH_POPUP 10002
#define IDR_DRAG_POINTER 10003
#define IDR_PLATE_POPUP 37124
#define IDR_TEXT_POPUP 4113
#define IDR_KEY_POPUP 37125

/* File */
#define IDM_FILE 4097
#define IDM_FILE_OPEN 4353
#define IDM_FILE_DEFINE 4354
#define IDM_FILE_EXTENSIONS 4356
#define IDM_FILE_PREFERENCES 4357
#define IDM_FILE_QUIT 4358
#define IDM_FILE_RECALL 4359
#define IDM_FILE_SAVE 4608
#define IDM_FILE_SAVEALL 4609
#define IDM_FILE_CLOSE 4611
#define IDM_FILE_CLOSEALL 4612
#define IDM_FILE_SAVESET 4613
#define IDM_FILE_LOADSET 4614
#define IDM_FILE_SHELL 4640
/* The Recall entries carry IDM_RECALL_FIRST + i (i from 0 to 9). */
#define IDM_RECALL_BASE 4358
#define IDM_RECALL_FIRST 4359

/* Plot */
#define IDM_PLOT 6144
#define IDM_PLOT_MULTIPLEEXPTS 6177
#define IDM_PLOT_REFRESH 4450
#define IDM_PLOT_SELECTIONS 4451
#define IDM_PLOT_EDIT 4572
#define IDM_PLOT_COLORTOOL 4574
#define IDM_PLOT_SHOWKEY 5633
#define IDM_KEY_HOME 5712
#define IDM_KEY_SETTINGS 5713

/* Window */
#define IDM_WINDOW 8448
#define IDM_WINDOW_MAIN 8449
#define IDM_WINDOW_EXPERIMENT 8450
#define IDM_WINDOW_NEXT 8452
#define IDM_WINDOW_PREVIOUS 8453
#define IDM_WINDOW_CASCADE 8454
#define IDM_WINDOW_TILE 8455
#define IDM_WINDOW_LISTALL 8456
#define IDM_WINDOW_TOBACK 8457
#define IDM_WINDOW_LIST 8480
/* The Window > List entries carry IDM_WINDOWLIST_FIRST + i (i from 0 to 9). */
#define IDM_WINDOWLIST_BASE 8481
#define IDM_WINDOWLIST_FIRST 8482

/* Text windows' pop-up menu */
#define IDM_TEXT_COPYOPTIONS 4114
#define IDM_TEXT_COPYTOFILE 4115
#define IDM_TEXT_COPYTOCLIPBOARD 4116

/* Plate windows: the pop-up menu's commands (the plate's own menu bar uses the same ids) */
#define IDM_PLATEEXP_DEFINE 32785
#define IDM_WELLS 32800
#define IDM_WELLS_DELETE 32801
#define IDM_WELLS_UNDELETE 32802
#define IDM_WELLS_UNDELETEALL 32803
#define IDM_WELLS_ZOOM 32805
#define IDM_WELLS_SELECTALL 32807
#define IDM_PLATEOPT 32816
#define IDM_PLATEOPT_VIEWDATA 32817
#define IDM_PLATEOPT_VIEWTEMPLATE 32818
#define IDM_PLATEOPT_WELLCONTENTS 32819
#define IDM_PLATEOPT_BACKGROUNDCOLOR 32820
#define IDM_PLATEOPT_TEXTCOLOR 32821
#define IDM_PLATEOPT_DATACOLOR 32822
#define IDM_TEMPLATE 32832
#define IDM_TEMPLATE_CONTROL 32833
#define IDM_TEMPLATE_SAMPLE 32834
#define IDM_TEMPLATE_SAMPLE1 32835
#define IDM_TEMPLATE_SAMPLE2 32836
#define IDM_TEMPLATE_SAMPLE3 32837
#define IDM_TEMPLATE_SAMPLE4 32838
#define IDM_TEMPLATE_SAMPLE5 32839
#define IDM_TEMPLATE_SAMPLE6 32840
#define IDM_TEMPLATE_SAMPLE7 32841
#define IDM_TEMPLATE_SAMPLE8 32848
#define IDM_TEMPLATE_MORE 32849
#define IDM_TEMPLATE_CLEARMARKUP 32850
#define IDM_TEMPLATE_CLEARTEMPLATES 32851

/* Graph windows: the client's window id and the graph commands */
#define ID_GRAPHWINDOW 10001
#define IDM_GRAPH_EDITGRAPH 4448
#define IDM_GRAPH_EDITPLOT 4499
#define IDM_PLOT_EDITAXES 4546

#endif

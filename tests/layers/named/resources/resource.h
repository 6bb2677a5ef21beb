/*
 * Numbers the program's resources; loader.cpp uses IDD_MAIN from here.
 */
#pragma once
#define IDD_MAIN 101
#define IDS_TITLE 102

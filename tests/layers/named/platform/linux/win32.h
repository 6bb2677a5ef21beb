/*
 * Defines one cursor number, which loader.cpp uses beside the program's own.
 */
#pragma once
#define IDC_ARROW 32512

// The compiled resources linked into the program: the bytes of quintarrow.res, which windres made
// of the script at build time, taken in whole by the assembler; module.cpp registers them.

#ifndef QUINTARROW_RES_FILE
#error "QUINTARROW_RES_FILE names the compiled .res file"
#endif

// The .res format asks for DWORD alignment within the file; aligning its start keeps every record
// aligned in memory too.
__asm__(".pushsection .rodata.quintarrow_res, \"a\", @progbits\n"
        ".balign 16\n"
        ".globl quintarrow_res_begin\n"
        ".hidden quintarrow_res_begin\n"
        "quintarrow_res_begin:\n"
        ".incbin \"" QUINTARROW_RES_FILE "\"\n"
        ".globl quintarrow_res_end\n"
        ".hidden quintarrow_res_end\n"
        "quintarrow_res_end:\n"
        ".popsection\n");

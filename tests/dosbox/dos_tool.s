# Small DOS programs for the tests, one source assembled three ways:
#
#   probe (default)   writes SEEN.TXT in the current directory: its command tail as
#                     DOS passed it, CR LF, the current drive and directory ("C:\WORK"),
#                     CR LF; ends with the number the tail starts with (after blanks,
#                     0 when there is none), or 99 when the file cannot be written.
#   --defsym MIGRATE=1
#                     a migration tool: given the work drive ("X:"), reads the
#                     installation directory from line 1 of X:\KVSETUP.INS and appends
#                     the line "migrated by KVUPD" to KORVANE.PRM there (which must end
#                     with a line end); ends with 0, or 99 when any of it fails.
#   --defsym EXE=1    either of them as an "MZ" .EXE instead of a .COM.
#
# 16-bit code at offset 0x100 of its segment, as a .COM runs:
#   as --32 dos_tool.s -o tool.o && ld -m elf_i386 -Ttext 0x100 --oformat binary tool.o -o TOOL.COM
# The .EXE is linked at 0xE0 so that its code, after the 32-byte header, is at 0x100.

        .code16
        .text
        .globl  _start
_start:
.ifdef EXE
# A header that loads the code exactly as a .COM: CS and SS are the PSP's segment
# (0xFFF0 paragraphs from the load segment, which is the PSP's plus 0x10), IP 0x100.
        .ascii  "MZ"
        .word   0               # bytes in the last page: 0, the whole 512
        .word   1               # pages of 512 bytes in the file, header included
        .word   0               # relocations
        .word   2               # header size in paragraphs
        .word   0x1000          # paragraphs needed beyond the image: 64 KiB for the stack
        .word   0xffff          # paragraphs wanted
        .word   0xfff0          # SS, relative to the load segment
        .word   0xfffe          # SP
        .word   0               # checksum
        .word   0x100           # IP
        .word   0xfff0          # CS, relative to the load segment
        .word   0x1c            # offset of the (empty) relocation table
        .word   0               # overlay
        .fill   4, 1, 0
.endif
main:
        cld
        mov     $0x81, %si      # the tail, after its length byte at 0x80
skip_blanks:
        lodsb
        cmp     $' ', %al
        je      skip_blanks

.ifdef MIGRATE
        # "X:" names the work drive: X:\KVSETUP.INS
        mov     %al, state_file
        lodsb
        cmp     $':', %al
        jne     fail
        mov     $0x3d00, %ax    # open for reading
        mov     $state_file, %dx
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $0x3f, %ah      # read the start of the file
        mov     $80, %cx
        mov     $prm_path, %dx
        int     $0x21
        jc      fail
        mov     %ax, %cx
        mov     $0x3e, %ah
        int     $0x21
        # line 1 ends at the first CR or LF; the directory keeps one trailing "\"
        mov     $prm_path, %di
        test    %cx, %cx
        jz      fail
find_line_end:
        mov     (%di), %al
        cmp     $'\r', %al
        je      line_end
        cmp     $'\n', %al
        je      line_end
        inc     %di
        loop    find_line_end
line_end:
        cmp     $prm_path, %di
        je      fail
        cmpb    $'\\', -1(%di)
        je      add_name
        movb    $'\\', (%di)
        inc     %di
add_name:
        mov     $prm_name, %si
copy_name:
        lodsb
        stosb
        test    %al, %al
        jnz     copy_name
        mov     $0x3d01, %ax    # open for writing
        mov     $prm_path, %dx
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $0x4202, %ax    # to the end
        xor     %cx, %cx
        xor     %dx, %dx
        int     $0x21
        jc      fail
        mov     $0x40, %ah
        mov     $mark_end - mark, %cx
        mov     $mark, %dx
        int     $0x21
        jc      fail
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21

state_file:
        .asciz  "?:\\KVSETUP.INS"
prm_name:
        .asciz  "KORVANE.PRM"
mark:
        .ascii  "migrated by KVUPD\r\n"
mark_end:

.else
        # the status: the decimal number the tail starts with
        xor     %di, %di
digits:
        sub     $'0', %al
        cmp     $9, %al
        ja      digits_done
        mov     %di, %dx
        shl     $1, %di
        shl     $3, %dx
        add     %dx, %di
        xor     %ah, %ah
        add     %ax, %di
        lodsb
        jmp     digits
digits_done:
        mov     %di, status

        mov     $0x3c, %ah      # create SEEN.TXT
        xor     %cx, %cx
        mov     $seen_name, %dx
        int     $0x21
        jc      fail
        mov     %ax, handle
        mov     %ax, %bx        # the tail as it is
        mov     $0x40, %ah
        xor     %ch, %ch
        mov     0x80, %cl
        mov     $0x81, %dx
        int     $0x21
        jc      fail
        call    write_line_end

        mov     $0x19, %ah      # the current drive, 0 for A:
        int     $0x21
        add     $'A', %al
        mov     %al, directory
        mov     $0x47, %ah      # its current directory, without drive and first "\"
        xor     %dl, %dl
        mov     $directory + 3, %si
        int     $0x21
        jc      fail
        mov     $directory, %di
        xor     %al, %al
        mov     $-1, %cx
        repne scasb
        mov     %di, %cx
        sub     $directory + 1, %cx
        mov     $directory, %dx
        mov     handle, %bx
        mov     $0x40, %ah
        int     $0x21
        jc      fail
        call    write_line_end
        mov     $0x3e, %ah
        int     $0x21
        mov     status, %al
        mov     $0x4c, %ah
        int     $0x21

write_line_end:
        mov     handle, %bx
        mov     $0x40, %ah
        mov     $2, %cx
        mov     $line_end_text, %dx
        int     $0x21
        jc      fail
        ret

seen_name:
        .asciz  "SEEN.TXT"
line_end_text:
        .ascii  "\r\n"
handle:
        .word   0
status:
        .word   0
directory:
        .ascii  "?:\\"
        .fill   65, 1, 0
.endif

fail:
        mov     $0x4c63, %ax    # 99
        int     $0x21

.ifdef MIGRATE
prm_path:
        .fill   96, 1, 0
.endif

.ifdef EXE
        .fill   512 - (. - _start), 1, 0
.endif

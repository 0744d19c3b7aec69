! The smallest guest program: proves that the kit assembles and links.
    .text
    .global _start
_start:
    mov #5, r0
    sleep

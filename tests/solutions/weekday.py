"""A student's solution of the weekday exercise in Python, as the tests of
conferir run it: a command that is an interpreter and a script."""
import re
import sys

LAST_DAY = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
OFFSET = [2, 5, 6, 2, 4, 7, 2, 5, 8, 3, 6, 8]
NAMES = ["sabado", "domingo", "segunda-feira", "terca-feira", "quarta-feira",
         "quinta-feira", "sexta-feira"]

print("informe o dia, mes e ano ")
# As scanf("%d/%d/%d") reads: white space before each number.
date = re.match(r"\s*([-+]?\d+)/\s*([-+]?\d+)/\s*([-+]?\d+)", sys.stdin.read())
dia, mes, ano = (int(part) for part in date.groups()) if date else (0, 0, 0)
if ano in (2008, 8):
    if not (1 <= mes <= 12 and 1 <= dia <= LAST_DAY[mes - 1]):
        print("data invalida ")
    else:
        print(f"o dia da semana e {NAMES[(dia + OFFSET[mes - 1]) % 7]} ")
print("Pressione qualquer tecla para continuar . . . ", end="", flush=True)
sys.stdin.read(1)

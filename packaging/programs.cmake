# What each program does, in Portuguese (pt) and English (en): what it is,
# what the user types and what it answers. The manual pages and LEIAME.txt
# are made from this; the prompts and the example of each manual page come
# from the program's dialogue table (tests/cases/NAME.txt).
#
#   describe(NAME <what it is> <what to type> <what it answers>) in each language

set(console_programs weekday monthname sumfour digitswap gradeavg weightedavg taxcalc netpay
    raisepct fixedraise)

macro(describe language name what typed answer)
    set(${name}_what_${language} "${what}")
    set(${name}_typed_${language} "${typed}")
    set(${name}_answer_${language} "${answer}")
endmacro()

describe(pt weekday
    "o dia da semana de uma data de 2008"
    "uma data como dia/mês/ano, por exemplo 15/3/2008; o ano pode ser 2008 ou 8"
    "o dia da semana dessa data; \"data invalida\" para um dia ou um mês que não existe; nada para outro ano")
describe(en weekday
    "the day of the week of a date of 2008"
    "a date as day/month/year, such as 15/3/2008; the year may be 2008 or 8"
    "the day of the week of that date; \"data invalida\" for a day or a month that does not exist; nothing for another year")

describe(pt monthname
    "o nome do mês de um número de 1 a 12"
    "um número inteiro"
    "o nome do mês; \"Mes Invalido\" para qualquer outro número")
describe(en monthname
    "the name of the month of a number from 1 to 12"
    "a whole number"
    "the name of the month; \"Mes Invalido\" for any other number")

describe(pt sumfour
    "a soma de quatro números inteiros"
    "quatro números inteiros, na mesma linha do pedido ou em várias"
    "a soma dos quatro")
describe(en sumfour
    "the sum of four whole numbers"
    "four whole numbers, on the line of the prompt or over several"
    "the sum of the four")

describe(pt digitswap
    "os dois dígitos de um número, em ordem inversa"
    "um número inteiro de dois dígitos"
    "o dígito das unidades e logo depois o das dezenas: 45 vira 54")
describe(en digitswap
    "the two digits of a number, swapped"
    "a whole number of two digits"
    "the units digit and right after it the tens digit: 45 becomes 54")

describe(pt gradeavg
    "a média de três notas"
    "três notas, com ponto decimal (7.5)"
    "a média, com duas casas decimais")
describe(en gradeavg
    "the mean of three grades"
    "three grades, with a decimal point (7.5)"
    "the mean, with two decimals")

describe(pt weightedavg
    "a média ponderada de três notas com três pesos"
    "três notas e, no segundo pedido, os seus três pesos"
    "a média ponderada, com duas casas decimais")
describe(en weightedavg
    "the weighted mean of three grades with three weights"
    "three grades and, at the second prompt, their three weights"
    "the weighted mean, with two decimals")

describe(pt taxcalc
    "o imposto de 10% sobre um salário e o salário a receber"
    "o salário base, com ponto decimal (1500.50)"
    "o imposto e o salário a receber, que é o salário mais 50 menos o imposto")
describe(en taxcalc
    "a 10% tax on a salary and the salary to be received"
    "the base salary, with a decimal point (1500.50)"
    "the tax and the salary to be received, which is the salary plus 50 minus the tax")

describe(pt netpay
    "a gratificação de 5%, o imposto de 7% e o salário a receber"
    "o salário base, com ponto decimal (1500.50)"
    "a gratificação, o imposto e o salário a receber, que é o salário mais a gratificação menos o imposto")
describe(en netpay
    "a 5% bonus, a 7% tax and the salary to be received"
    "the base salary, with a decimal point (1500.50)"
    "the bonus, the tax and the salary to be received, which is the salary plus the bonus minus the tax")

describe(pt raisepct
    "o aumento de um percentual informado e o novo salário"
    "o salário atual e, no segundo pedido, o percentual de aumento"
    "o valor do aumento e o novo salário")
describe(en raisepct
    "a raise of the percentage typed, and the new salary"
    "the current salary and, at the second prompt, the raise in percent"
    "the amount of the raise and the new salary")

describe(pt fixedraise
    "o aumento fixo de 25% e o novo salário"
    "o salário, com ponto decimal (1500.50)"
    "o valor do aumento e o novo salário")
describe(en fixedraise
    "a fixed raise of 25%, and the new salary"
    "the salary, with a decimal point (1500.50)"
    "the amount of the raise and the new salary")

* Расчетный листок: таблица начислений и удержаний сотрудника за месяц.
* Программа выполняется один раз для каждого листка, до того как поля
* шаблона получат свои значения; поле ТАБЛИЦА_ОПЛАТ ставит в шаблон
* таблицу номер 1 (NumberTable=1). Месяц листка - "ДатНач": строки
* расчетного месяца лежат в ZARVX (рабочая область ZAR), строки закрытых
* месяцев - в архиве ZARARC (область NAK) с ключом месяца ГГГГММ. Вид оплаты
* берется из справочника SPRVOP (область VOP).
*
* Прежние таблицы забываем, чтобы новая получила номер 1
DELETETABLES()
УСТДАТ(ДатНач)
Архив = ДатНач <> Дата
IF Архив
  Таблица = "ZARARC"
  Месяц = LEFT(DTOS(ДатНач), 6)
  Строк = COUNTREC(Таблица, Месяц, Месяц)
ELSE
  Таблица = "ZARVX"
  Строк = COUNTREC(Таблица)
ENDIF

* Первый проход: сколько строк начислений и сколько удержаний
ЧислоНач = 0
FOR Н = 1 TO Строк
  ПЕРЕЙТИ(Таблица, Н)
  IF SEEK(STR(IIF(Архив, NAK.VOP, ZAR.VOP), 3), "VOP")
    IF VOP.PVP
      ЧислоНач = ЧислоНач + 1
    ENDIF
  ENDIF
ENDFOR
ЧислоУдер = Строк - ЧислоНач

* Заголовок, строки начислений с итогом, строки удержаний с итогом
Т = CREATETABLE(ЧислоНач + ЧислоУдер + 3, 5)
SETVALUECELL(Т, 0, 0, "Код", 0, .T.)
SETVALUECELL(Т, 0, 1, "Вид оплаты", 0, .T.)
SETVALUECELL(Т, 0, 2, "Дни", 0, .T.)
SETVALUECELL(Т, 0, 3, "Часы", 0, .T.)
SETVALUECELL(Т, 0, 4, "Сумма", 0, .T.)
FOR К = 0 TO 4
  SETALIGNCELL(Т, 0, К, 1)
ENDFOR

* Второй проход: на первом круге начисления, на втором удержания
Стр = 1
FOR Круг = 1 TO 2
  FOR Н = 1 TO Строк
    ПЕРЕЙТИ(Таблица, Н)
    Код = IIF(Архив, NAK.VOP, ZAR.VOP)
    Дни = IIF(Архив, NAK.DEN, ZAR.DEN)
    Часы = IIF(Архив, NAK.CHAS, ZAR.CHAS)
    Сумма = IIF(Архив, NAK.SM, ZAR.SM)
    Начисление = .F.
    IF SEEK(STR(Код, 3), "VOP")
      Начисление = VOP.PVP
    ENDIF
    IF (Круг = 1 AND Начисление) OR (Круг = 2 AND NOT Начисление)
      SETVALUECELL(Т, Стр, 0, ALLTRIM(STR(Код, 3)))
      SETVALUECELL(Т, Стр, 1, ИМЯВОП(Код))
      IF Дни <> 0
        SETVALUECELL(Т, Стр, 2, ALLTRIM(STR(Дни, 3)))
      ENDIF
      IF Часы <> 0
        SETVALUECELL(Т, Стр, 3, ALLTRIM(STR(Часы, 6, 2)))
      ENDIF
      SETVALUECELL(Т, Стр, 4, ALLTRIM(STR(Сумма, 15, 2)))
      SETALIGNCELL(Т, Стр, 2, 2)
      SETALIGNCELL(Т, Стр, 3, 2)
      SETALIGNCELL(Т, Стр, 4, 2)
      Стр = Стр + 1
    ENDIF
  ENDFOR
  IF Круг = 1
    SETVALUECELL(Т, Стр, 1, "Итого начислено", 0, .T.)
    SETVALUECELL(Т, Стр, 4, ALLTRIM(STR(СУММАНАЧ(), 15, 2)), 0, .T.)
  ELSE
    SETVALUECELL(Т, Стр, 1, "Итого удержано", 0, .T.)
    SETVALUECELL(Т, Стр, 4, ALLTRIM(STR(СУММАУДЕР(), 15, 2)), 0, .T.)
  ENDIF
  SETALIGNCELL(Т, Стр, 4, 2)
  Стр = Стр + 1
ENDFOR

# Seeds of fuzz_kladr: sound KLADR.DBF and STREET.DBF pairs in the DOS and the Windows code page
# (with and without the language-driver byte), and recipes (first byte odd) of the same rows.
#   python3 fuzz/payroll/make_kladr_seeds.py corpus_kladr
import struct, sys, os
out = sys.argv[1] if len(sys.argv) > 1 else 'corpus_kladr'
os.makedirs(out, exist_ok=True)
def dbf(rows, codew, cp='cp866', ldid=0x65):
    fields=[('NAME',40),('SOCR',10),('CODE',codew),('INDEX',6),('GNINMB',4),('OCATD',11)]
    reclen=1+sum(w for _,w in fields)
    hl=32+32*len(fields)+1
    h=struct.pack('<BBBBIHH',0x03,125,1,1,len(rows),hl,reclen)+b'\0'*17+bytes([ldid])+b'\0\0'
    fd=b''
    off=1
    for n,w in fields:
        fd+=n.encode().ljust(11,b'\0')+b'C'+struct.pack('<I',off)+bytes([w,0])+b'\0'*14
        off+=w
    body=b''
    for r in rows:
        rec=b' '
        for (n,w),v in zip(fields, list(r)+['']*(6-len(r))):
            rec+=v.encode(cp).ljust(w,b' ')[:w]
        body+=rec
    return h+fd+b'\r'+body+b'\x1a'
objs=[('Адыгея','Респ','0100000000000'),('Майкоп','г','0100000100000'),('Екатеринбург','г','6600000100000','620000'),('Белоярский','р-н','6600500000000'),('Петровка 2-я','д','6600500000100'),('Петровка','д','6600500000200'),('Старое','д','6600500000351'),('Москва','г','7700000000000')]
strs=[('Ленина','пр-кт','66000001000000100','620014'),('Малышева','ул','66000001000000200'),('Тверская','ул','77000000000000100')]
for i,(cp,ld) in enumerate([('cp866',0x65),('cp1251',0xC9),('cp1251',0)]):
    a=dbf(objs,13,cp,ld); b=dbf(strs,17,cp,ld)
    open(f'{out}/raw{i}','wb').write(bytes([0, len(a)>>8 & 255, len(a)&255])+a+b)
rec='\n'.join('|'.join(r) for r in objs).encode()
st='\n'.join('|'.join(r) for r in strs).encode()
for m in (1,3,5,9,17,33,65,129):
    open(f'{out}/recipe{m}','wb').write(bytes([m, len(rec)>>8 & 255, len(rec)&255])+rec+st)

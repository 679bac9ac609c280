-- A working day of a small Korean call centre, for the demo and the tests.
-- Load after the schema, as UTF-8:
--   mariadb --default-character-set=utf8mb4 < db/sample-data.sql
-- Each part fills only the database the server holds (zarn on the directory
-- server, zarndata on the company server, or both on one server).
-- Dates are relative to the day of loading, so "today" always has calls.
--
-- Demo sign-in: demo01 / demo1234; the demo agent's user code is A1001 (김민지).

DELIMITER //

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'zarn') THEN
    INSERT INTO zarn.server (scode, ip, company) VALUES
      ('S100', '127.0.0.1',    '(주)한빛텔레콤 고객센터'),
      ('S200', '10.20.30.40',  '미래손해보험 텔레마케팅팀');

    INSERT INTO zarn.manager (user, password, scode, name) VALUES
      ('demo01',  'demo1234',  'S100', '김민지'),
      ('agent02', 'agent5678', 'S100', '이준호'),
      ('agent03', 'seoyeon03', 'S200', '박서연'),
      -- signs in, but its company has no server row (ip comes back NULL)
      ('agent09', 'agent0909', 'S999', '최유나');
  END IF;
END //

BEGIN NOT ATOMIC
  IF EXISTS (SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'zarndata') THEN

    INSERT INTO zarndata.result (Id, item) VALUES
      (1, '상담완료'), (2, '재통화예약'), (3, '관심없음'),
      (4, '가입완료'), (5, '결번'), (6, '부재');

    -- Calls are collected first and inserted in time order, so that a larger Id
    -- is always a later call.
    CREATE TEMPORARY TABLE zarndata.tmp_called (
      ucode VARCHAR(20), d INT, t TIME, number VARCHAR(20),
      calltime INT, result INT, note TEXT
    ) DEFAULT CHARSET=utf8mb4;

    -- The demo agent's notable calls: d is days before today.
    INSERT INTO zarndata.tmp_called (ucode, d, t, number, calltime, result, note) VALUES
      ('A1001', 0, '09:03:12', '01023456789', 184, 1, '요금제 변경 문의. 5G 슬림으로 변경 안내 완료.'),
      ('A1001', 0, '09:11:40', '01098765432',   0, 6, ''),
      ('A1001', 0, '09:26:05', '01055513377', 412, 4,
        '인터넷+TV 결합상품 가입 완료.\n설치 희망일: 다음 주 화요일 오전\n주소 확인: 서울 마포구 월드컵북로 12길 8, 302호\n사은품: 상품권 10만원 (설치 후 14일 이내 발송)'),
      ('A1001', 0, '09:48:31', '01031415926',  57, 3, '현재 타사 약정 중. 관심 없다고 하심.'),
      ('A1001', 0, '10:02:19', '0212345678',    0, 5, ''),
      ('A1001', 0, '10:15:44', '01077778888', 236, 2, '고객님 요청: ''오후 3시 이후''에 다시 전화. 배우자와 상의 예정.'),
      ('A1001', 0, '10:40:02', '01044556677', 129, 1, '청구서 이메일 발송 신청 처리.'),
      ('A1001', 0, '11:05:37', '01098765432',  95, 2, '오전 부재 후 재통화. 점심 이후 통화 원하심.'),
      ('A1001', 0, '11:31:58', '01066001234', 301, 1, '분실 신고 접수, 임시 정지 처리.\n새 유심 배송 안내.'),
      ('A1001', 1, '09:15:00', '01077778888',  48, 2, '회의 중이라 내일 오전 통화 요청.'),
      ('A1001', 1, '09:42:26', '01012120909', 365, 4, '가족결합 할인 가입. 자녀 2회선 포함.'),
      ('A1001', 1, '10:20:13', '01035792468',   0, 6, ''),
      ('A1001', 1, '13:55:41', '01086420000', 212, 1, '로밍 요금 문의: 일본 7일, 데이터 로밍 3GB 상품 안내.'),
      ('A1001', 1, '14:30:09', '01031415926',  33, 3, '다시 연락하지 말아 달라고 요청. 수신거부 등록.'),
      ('A1001', 1, '15:12:55', '01055513377', 143, 1, '설치 일정 사전 안내 (방문 기사 배정 예정).'),
      ('A1001', 1, '16:47:20', '01024681357', 274, 2, '약정 만료 3개월 전. 만료 시점에 재통화 약속.\n현재 월 요금 69,000원'),
      ('A1001', 2, '10:05:33', '01099990001',  81, 1, '명의 변경 서류 안내 (가족관계증명서 필요).'),
      ('A1001', 3, '11:18:47', '01012120909', 198, 2, '가족과 상의 후 결정하겠다고 하심.'),
      ('A1001', 6, '14:02:11', '01035792468', 156, 3, '"지금 바쁘다"며 통화 종료.'),
      ('A1001', 8, '09:37:29', '01024681357', 120, 1, '요금 미납 안내, 가상계좌 문자 발송.'),
      ('A1001', 13, '16:20:05', '01066001234', 240, 1, '똠양꿍 식당 사장님. 매장 전화 요금제 상담.'),
      -- another agent of the same company
      ('A1002', 0, '09:20:18', '01044556677', 175, 1, '부가서비스 해지 처리 (컬러링).'),
      ('A1002', 0, '10:33:51', '01050607080',   0, 6, ''),
      ('A1002', 1, '11:44:03', '01023456789', 221, 4, '알뜰 요금제 가입.'),
      ('A1002', 2, '15:09:27', '01090807060',  64, 3, ''),
      -- earlier calls to customers the simulator pushes first, so the line
      -- under the customer fields has a past to tell; one row keeps the
      -- number hyphenated, as older data does
      ('A1002', 4, '14:02:10', '01077778888', 143, 2, '오후 3시에 다시 연락\n배우자와 상의 중'),
      ('A1003', 9, '15:31:20', '010-5551-3377', 95, 2, '\n결합상품 안내 요청. 다음 주 재통화.'),
      ('A1003', 20, '10:12:44', '01055513377', 0, 6, '');

    -- Routine calls of the last four weeks, three to four a day.
    INSERT INTO zarndata.tmp_called (ucode, d, t, number, calltime, result, note)
    WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 96)
    SELECT 'A1001',
           2 + (n MOD 26),
           SEC_TO_TIME(9 * 3600 + (n * 2917) MOD (8 * 3600)),
           CONCAT('010', LPAD((n * 7919 + 3170000) MOD 100000000, 8, '0')),
           IF(1 + (n * 5) MOD 6 >= 5, 0, 25 + (n * 37) MOD 480),
           1 + (n * 5) MOD 6,
           IF(1 + (n * 5) MOD 6 >= 5, '',
              ELT(1 + n MOD 8,
                  '요금 안내 완료.',
                  '상품 설명 후 문자로 안내서 발송.',
                  '통화 중 끊김. 재통화 필요.',
                  '기존 고객. 만족도 조사 응답.',
                  '가입 의사 있음, 서류 준비 중.',
                  '해지 방어: 3개월 요금 할인 제안.',
                  '주소 변경 처리.',
                  '상담 내용 없음.'))
    FROM seq;

    INSERT INTO zarndata.called (ucode, date, time, number, calltime, recfile, result, note)
    SELECT ucode, CURDATE() - INTERVAL d DAY, t, number, calltime,
           IF(calltime > 0,
              CONCAT(DATE_FORMAT(CURDATE() - INTERVAL d DAY, '%Y%m%d'), '_',
                     TIME_FORMAT(t, '%H%i%s'), '_', number, '.mp3'),
              ''),
           result, note
    FROM zarndata.tmp_called
    ORDER BY d DESC, t;

    -- A call whose result was never settled (no name in result).
    INSERT INTO zarndata.called (ucode, date, time, number, calltime, recfile, result, note)
    VALUES ('A1001', CURDATE(), '11:52:10', '01013572468', 12,
            CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), '_115210_01013572468.mp3'), 0, '');

    DROP TEMPORARY TABLE zarndata.tmp_called;

    -- Incoming calls: some from numbers the agent called, some never dialled.
    INSERT INTO zarndata.ring (ucode, date, time, number) VALUES
      ('A1001', CURDATE() - INTERVAL 6 DAY, '17:05:40', '01035792468'),
      ('A1001', CURDATE() - INTERVAL 3 DAY, '12:10:02', '01012120909'),
      ('A1001', CURDATE() - INTERVAL 1 DAY, '12:31:15', '01077778888'),
      ('A1001', CURDATE() - INTERVAL 1 DAY, '17:48:09', '01049382716'),
      ('A1001', CURDATE(), '09:58:44', '01055513377'),
      ('A1001', CURDATE(), '11:20:31', '0317778899'),
      ('A1001', CURDATE(), '11:47:03', '01098765432'),
      ('A1002', CURDATE(), '10:12:56', '01044556677');

    -- Incoming text messages.
    INSERT INTO zarndata.sms (ucode, date, time, number, content, done) VALUES
      ('A1001', CURDATE() - INTERVAL 5 DAY, '18:22:10', '01024681357', '요금 납부했습니다. 확인 부탁드려요.', 1),
      ('A1001', CURDATE() - INTERVAL 1 DAY, '10:25:33', '01035792468', '지금 운전 중이라 통화 어렵습니다. 문자 주세요.', 1),
      ('A1001', CURDATE() - INTERVAL 1 DAY, '19:03:47', '01061616161', '광고 문자 수신 거부합니다', 0),
      ('A1001', CURDATE(), '09:30:12', '01055513377', '설치 기사님 방문 시간 문자로 알려주세요~\n감사합니다 :)', 0),
      ('A1001', CURDATE(), '10:52:08', '01077778888', '오후 3시 반쯤 전화 주시면 됩니다.', 0),
      ('A1001', CURDATE(), '11:40:26', '01099887766', '[Web발신] 견적서 받아볼 수 있을까요?', 0),
      ('A1002', CURDATE(), '10:45:00', '01050607080', '누구세요?', 0);

    -- The contact book: three groups, a few contacts without one. Notes keep
    -- CR LF between their lines, as the console stores them.
    INSERT INTO zarndata.grPhone (grname) VALUES
      ('VIP고객'), ('재통화'), ('거래처');

    INSERT INTO zarndata.phone (number, name, grName, address, note) VALUES
      ('01055513377', '정하늘', 'VIP고객', '서울 마포구 월드컵북로 12길 8, 302호', '인터넷+TV 결합 가입 고객.\r\n설치 완료 후 만족도 확인 전화.'),
      ('01077778888', '한지우', '재통화', '경기 성남시 분당구 판교역로 235', '오후 3시 이후 통화 선호'),
      ('01012120909', '오세영', 'VIP고객', '부산 해운대구 센텀중앙로 97', '가족결합 4회선'),
      ('01024681357', '윤도현', '재통화', '', '약정 만료 예정'),
      ('0212345678', '(주)대한물류 총무팀', '거래처', '서울 중구 세종대로 110', '법인 회선 20개.\r\n담당: 송과장 (내선 204)'),
      ('01066001234', '똠양꿍 하우스', '거래처', '서울 용산구 이태원로 177', ''),
      ('01030004000', '강미래 팀장', '거래처', '', '상담팀장. 긴급 시 연락'),
      ('01087654321', '배수지', '', '대전 유성구 대학로 99', ''),
      ('01023456789', '김태호', 'VIP고객', '서울 강남구 테헤란로 152, 12층', '5G 슬림 요금제로 변경 (오늘).\r\n다음 달 청구서 확인 요청.'),
      ('01098765432', '이수민', '재통화', '인천 연수구 송도과학로 32', '점심 이후 통화 원하심'),
      ('01031415926', '박지훈', '재통화', '경기 수원시 영통구 광교중앙로 145', '타사 약정 중 (내년 3월 만료).\r\n만료 한 달 전 재연락.'),
      ('01044556677', '최은비', 'VIP고객', '서울 송파구 올림픽로 300', '청구서 이메일 발송 신청.'),
      ('01099990001', '장민석', '재통화', '광주 서구 상무중앙로 61', '명의 변경 서류 안내.\r\n가족관계증명서 필요'),
      ('01035792468', '서예린', '재통화', '울산 남구 삼산로 282', '"지금 바쁘다"며 종료. 문자 선호'),
      ('01049382716', '문경수', '', '', '부재중 전화 있었음'),
      ('0317778899', '(주)성원정밀 구매팀', '거래처', '경기 안양시 동안구 시민대로 230', '사무실 전화 12회선.\r\n담당: 임대리 (내선 31)\r\n월말 결제'),
      ('0513456789', '해운대 웻지감자', '거래처', '부산 해운대구 구남로 24', '웻지감자 매장 대표 번호'),
      ('01050607080', '정다은', '', '세종 한누리대로 2130', ''),
      ('01090807060', '유재현', '재통화', '', '알뜰 요금제 문의'),
      ('01061616161', '광고 수신거부', '', '', '광고 문자 수신 거부 요청 (등록 완료)'),
      ('01099887766', '권나래', 'VIP고객', '서울 성동구 왕십리로 83', '견적서 요청 (메일 발송 완료).\r\n둘쨰날 방문 상담 희망'),
      ('01013572468', '홍석진', '재통화', '대구 수성구 동대구로 330', '결과 미정. 다시 통화'),
      ('01020203030', '신혜원', 'VIP고객', '경기 고양시 일산동구 중앙로 1275', '장기 고객 (10년).\r\n생일: 5월 14일'),
      ('01040405050', '조현우', '재통화', '충북 청주시 상당구 상당로 155', '주말에만 통화 가능'),
      ('01060607070', '노유진', 'VIP고객', '전북 전주시 완산구 효자로 225', '인터넷 속도 불만 해결됨'),
      ('01080809090', '하준영', '', '강원 춘천시 중앙로 1', ''),
      ('0269001234', '한빛텔레콤 기술지원', '거래처', '서울 영등포구 여의대로 24', '설치 일정 문의 창구.\r\n평일 9시~18시'),
      ('01011112222', '남궁민', 'VIP고객', '제주 제주시 문연로 6', '제주 출장 시 방문 요청'),
      ('01033334444', '황보슬기', '재통화', '경남 창원시 의창구 중앙대로 151', 'O''Brien 씨 소개로 연락'),
      ('01055556666', '백승호', '거래처', '서울 금천구 가산디지털1로 168', '사무용 복합기 임대 업체');
  END IF;
END //

DELIMITER ;

SELECT 1 -- :NOT here
FROM T /* :NOR
 here */ WHERE A = :YES -- :END
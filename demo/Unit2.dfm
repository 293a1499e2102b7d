object dmDemo: TdmDemo
  OldCreateOrder = False
  object CustTable: TTable
    DatabaseName = 'DBDEMOS'
    TableName = 'customer.db'
    Active = True
  end
  object dsCustomer: TDataSource
    DataSet = CustTable
  end
  object OrderTable: TTable
    DatabaseName = 'DBDEMOS'
    TableName = 'orders.db'
    Active = True
    object OrderTableOrderNo: TFloatField
      FieldName = 'OrderNo'
    end
    object OrderTableCustNo: TFloatField
      FieldName = 'CustNo'
      Required = True
    end
    object OrderTableSaleDate: TDateTimeField
      FieldName = 'SaleDate'
    end
    object OrderTableShipDate: TDateTimeField
      FieldName = 'ShipDate'
    end
    object OrderTableEmpNo: TIntegerField
      FieldName = 'EmpNo'
      Required = True
    end
    object OrderTablePO: TStringField
      FieldName = 'PO'
      Size = 15
    end
    object OrderTableTerms: TStringField
      FieldName = 'Terms'
      Size = 6
    end
    object OrderTablePaymentMethod: TStringField
      FieldName = 'PaymentMethod'
      Size = 7
    end
    object OrderTableItemsTotal: TCurrencyField
      FieldName = 'ItemsTotal'
    end
    object OrderTableTaxRate: TFloatField
      FieldName = 'TaxRate'
    end
    object OrderTableShipVIA: TStringField
      FieldName = 'ShipVIA'
      Size = 7
    end
    object OrderTableEmployee: TStringField
      FieldKind = fkLookup
      FieldName = 'Employee'
      LookupDataSet = EmpTable
      LookupKeyFields = 'EmpNo'
      LookupResultField = 'FirstName'
      KeyFields = 'EmpNo'
      Size = 25
      Lookup = True
    end
  end
  object dsOrder: TDataSource
    DataSet = OrderTable
  end
  object EmpTable: TTable
    DatabaseName = 'DBDEMOS'
    TableName = 'employee.db'
    Active = True
  end
  object dsEmp: TDataSource
    DataSet = EmpTable
  end
  object OrderQry: TQuery
    DatabaseName = 'DBDEMOS'
    SQL.Strings = (
      'SELECT Orders.OrderNo, Orders.CustNo, Orders.SaleDate, Orders.EmpNo, Employee.EmpNo, Employee.LastName, Employee.FirstName'
      'FROM "orders.db" Orders'
      '   INNER JOIN "employee.db" Employee'
      '   ON  (Orders.EmpNo = Employee.EmpNo)  ')
    Active = True
  end
  object dsOrderQry: TDataSource
    DataSet = OrderQry
  end
end
